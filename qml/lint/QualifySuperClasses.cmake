# cmake -P QualifySuperClasses.cmake FILE=<moc json>: moc names a base class as the header spells
# it, so a class derived from one in its own namespace names its base without the namespace, and
# qmltyperegistrar (Qt 6.4) then finds no base and describes the class without its inherited
# members. This writes such a base's name with the derived class's namespace.
file(READ ${FILE} json)
string(JSON class_count LENGTH "${json}" classes)
if(class_count GREATER 0)
  math(EXPR last_class "${class_count} - 1")
  foreach(c RANGE ${last_class})
    string(JSON qualified GET "${json}" classes ${c} qualifiedClassName)
    string(JSON base_count ERROR_VARIABLE no_bases LENGTH "${json}" classes ${c} superClasses)
    if(no_bases OR NOT qualified MATCHES "^(.+)::[^:]+$")
      continue()
    endif()
    set(namespace ${CMAKE_MATCH_1})
    math(EXPR last_base "${base_count} - 1")
    foreach(b RANGE ${last_base})
      string(JSON base GET "${json}" classes ${c} superClasses ${b} name)
      # Qt's classes stand in no namespace of ours.
      if(NOT base MATCHES "::" AND NOT base MATCHES "^Q[A-Z]")
        string(JSON json SET "${json}" classes ${c} superClasses ${b} name "\"${namespace}::${base}\"")
      endif()
    endforeach()
  endforeach()
endif()
file(WRITE ${FILE} "${json}")
