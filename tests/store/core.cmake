# The store object, its connection and the question records.
add_project_test(NAME tst_records LABEL store
  SOURCES tst_records.cpp
  LIBS store)
add_project_test(NAME tst_sqliteclass LABEL store
  SOURCES tst_sqliteclass.cpp
  LIBS store)
add_project_test(NAME tst_storestress LABEL store
  SOURCES tst_storestress.cpp
  LIBS store)
# Reads of a bank with a damaged page late in a table.
add_project_test(NAME tst_damagedreads LABEL store
  SOURCES tst_damagedreads.cpp
  LIBS store)
# Damage found by the whole-bank check, and writes the bank did not keep.
add_project_test(NAME tst_bankdamage LABEL store
  SOURCES tst_bankdamage.cpp
  LIBS store)
