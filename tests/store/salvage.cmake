# The salvage of a damaged bank under damage drawn from seeds.
add_project_test(NAME tst_salvagedamage LABEL store
  SOURCES tst_salvagedamage.cpp SalvageDamage.cpp BankReader.cpp BtreePages.cpp
  LIBS store)
