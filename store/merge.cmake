# Merge into a new bank, clean-up and clearing of records.
target_sources(store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FieldInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/TableInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/BankConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankConnection.h
  ${CMAKE_CURRENT_LIST_DIR}/BankSalvage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankSalvage.h
  ${CMAKE_CURRENT_LIST_DIR}/BankSalvageMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankSalvageMap.h
  ${CMAKE_CURRENT_LIST_DIR}/BankSalvagePages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankSalvagePages.h
  ${CMAKE_CURRENT_LIST_DIR}/SqliteClassMerge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqliteClassCleanup.cpp)
