# The program's dialog table: every class of src/ that derives from CDialog,
# found in the headers as the build configures (a new dialog joins by being
# written), written out as a C++ table with a maker for each class that can
# be made with its parent window alone or with nothing.
function(tvork_write_dialog_table out_file)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*.h)
  list(SORT headers)
  set(classes "")
  foreach(header IN LISTS headers)
    file(READ ${PROJECT_SOURCE_DIR}/src/${header} text)
    string(REGEX MATCHALL "class C[A-Za-z0-9_]+( final)? : public C[A-Za-z0-9_]+" decls "${text}")
    foreach(decl IN LISTS decls)
      string(REGEX REPLACE "class (C[A-Za-z0-9_]+).* : public (C[A-Za-z0-9_]+)" "\\1" name "${decl}")
      string(REGEX REPLACE "class (C[A-Za-z0-9_]+).* : public (C[A-Za-z0-9_]+)" "\\2" base "${decl}")
      list(APPEND classes ${name})
      set(base_of_${name} ${base})
      set(header_of_${name} ${header})
    endforeach()
  endforeach()
  # Every class whose line of bases reaches CDialog.
  set(dialogs "")
  foreach(name IN LISTS classes)
    set(at ${name})
    set(steps 0)
    while(DEFINED base_of_${at} AND NOT base_of_${at} STREQUAL "CDialog" AND steps LESS 20)
      set(at ${base_of_${at}})
      math(EXPR steps "${steps} + 1")
    endwhile()
    if(DEFINED base_of_${at} AND base_of_${at} STREQUAL "CDialog")
      list(APPEND dialogs ${name})
    endif()
  endforeach()
  list(SORT dialogs)
  list(REMOVE_DUPLICATES dialogs)
  set(includes "")
  set(rows "")
  foreach(name IN LISTS dialogs)
    list(APPEND includes "#include \"${header_of_${name}}\"")
    string(APPEND rows "        {\"${name}\", \"${base_of_${name}}\", \"${header_of_${name}}\", &MakeDialog<${name}>},\n")
  endforeach()
  list(REMOVE_DUPLICATES includes)
  list(JOIN includes "\n" include_lines)
  set(code "// Written by the build (cmake/DialogTable.cmake) from the headers of src/.
#include \"DialogTable.h\"

#include <type_traits>

${include_lines}

namespace {

template <class T>
std::unique_ptr<CDialog> MakeDialog(CWnd* pParent)
{
    if constexpr (std::is_abstract_v<T>) {
        return nullptr;
    } else if constexpr (std::is_constructible_v<T, CWnd*>) {
        return std::make_unique<T>(pParent);
    } else if constexpr (std::is_default_constructible_v<T>) {
        return std::make_unique<T>();
    } else {
        return nullptr;
    }
}

}  // namespace

namespace testsupport {

const std::vector<DialogClass>& ProgramDialogs()
{
    static const std::vector<DialogClass> table = {
${rows}    };
    return table;
}

}  // namespace testsupport
")
  # Rewritten only when it changes, so a configure run builds nothing anew.
  if(EXISTS ${out_file})
    file(READ ${out_file} old)
    if(old STREQUAL code)
      return()
    endif()
  endif()
  file(WRITE ${out_file} "${code}")
endfunction()
