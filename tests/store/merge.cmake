# Merge into a new bank, clean-up and clearing of records.
add_project_test(NAME tst_merge LABEL store
  SOURCES tst_merge.cpp SalvageDamage.cpp
  LIBS store)
# The salvage of a damaged bank under damage drawn from seeds.
add_project_test(NAME tst_salvagedamage LABEL store
  SOURCES tst_salvagedamage.cpp SalvageDamage.cpp
  LIBS store)
add_project_test(NAME tst_cleanup LABEL store
  SOURCES tst_cleanup.cpp
  LIBS store)
