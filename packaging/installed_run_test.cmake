# Installs the build into PREFIX, moves the source content out of reach of the
# installed program's view (it has none but its own), and plays a short
# headless level with the installed binary.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install into ${PREFIX} failed (${rc})")
endif()
foreach(f bin/skyramp share/skyramp/content/build.json share/applications/org.skyramp.Skyramp.desktop
          share/metainfo/org.skyramp.Skyramp.metainfo.xml share/icons/hicolor/48x48/apps/org.skyramp.Skyramp.png
          share/icons/hicolor/scalable/apps/org.skyramp.Skyramp.svg share/man/man6/skyramp.6.gz)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/skyramp --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^skyramp [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "--version said '${out}' (${rc})")
endif()
# Run from elsewhere, with a fresh data folder: nothing may come from the build tree.
file(MAKE_DIRECTORY ${PREFIX}/data)
execute_process(COMMAND ${PREFIX}/bin/skyramp --headless --data ${PREFIX}/data --mode 0 --level 0 --seconds 2
                WORKING_DIRECTORY ${PREFIX}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT out MATCHES "result: timeout")
  message(FATAL_ERROR "the installed game did not run its level: rc=${rc}\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
