# The project's libraries by layer, lowest first; libraries of one layer are
# named on one line. A library includes and links only libraries of lower
# layers (and itself); a test program under tests/<folder>/ links only the
# libraries of src/<folder>/ and lower ones. tools/layercheck checks it on
# every ./test from the manifest written below.
set(TVORK_LAYERS
  "platform"
  "platform_gui"
  "controls platform_web"
  "formula"
  "data"
  "data_groupsort"
  "screening"
  "level2_tick_data"
  "net"
  "net_ui"
  "blocks webservice"
  "news_data"
  "dialogs_core"
  "dialogs"
  "screening_ui formula_ui"
  "charts_draw"
  "charts_history"
  "level2_data"
  "level2_tick"
  "charts_intraday level2 news portfolio"
  "pages"
  "app"
  "shell"
)

# Records a test program for the check (add_unit_test calls it).
function(tvork_record_test name)
  set_property(GLOBAL APPEND PROPERTY TVORK_TEST_TARGETS ${name})
endfunction()

# Writes every target's folder, sources and links, and the layers, to
# ${PROJECT_BINARY_DIR}/layers.manifest. Called once, at the end of the
# top-level CMakeLists.txt.
function(tvork_write_layer_manifest)
  set(out "root ${PROJECT_SOURCE_DIR}\n")
  set(rank 0)
  foreach(layer IN LISTS TVORK_LAYERS)
    string(REPLACE " " ";" libs "${layer}")
    foreach(lib IN LISTS libs)
      string(APPEND out "layer ${rank} ${lib}\n")
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  get_property(tests GLOBAL PROPERTY TVORK_TEST_TARGETS)
  foreach(t IN LISTS tests)
    string(APPEND out "test ${t}\n")
  endforeach()
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(all_dirs)
  while(dirs)
    list(POP_FRONT dirs d)
    list(APPEND all_dirs ${d})
    get_property(sub DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
  endwhile()
  foreach(d IN LISTS all_dirs)
    get_property(targets DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY")
        continue()
      endif()
      string(APPEND out "target ${t} ${d}\n")
      get_target_property(srcs ${t} SOURCES)
      foreach(s IN LISTS srcs)
        if(NOT IS_ABSOLUTE "${s}")
          set(s "${d}/${s}")
        endif()
        string(APPEND out "src ${t} ${s}\n")
      endforeach()
      get_target_property(links ${t} LINK_LIBRARIES)
      if(links)
        foreach(l IN LISTS links)
          string(APPEND out "link ${t} ${l}\n")
        endforeach()
      endif()
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.manifest "${out}")
endfunction()
