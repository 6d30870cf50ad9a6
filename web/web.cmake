# The reader for web browsers, built with Emscripten (emcmake cmake), from the
# same program and PC sources as on Linux; only the host differs
# (src/host/browser). The issue and its generated directory come from a
# native build (KT11_NATIVE_BUILD), libopenmpt from tools/web-libopenmpt.sh
# (KT11_OPENMPT_PREFIX). The static site lands in KT11_SITE.
set(KT11_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "Native build folder with issue/ and gen/")
set(KT11_OPENMPT_PREFIX "${CMAKE_BINARY_DIR}/libopenmpt/prefix" CACHE PATH "libopenmpt built for the web")
set(KT11_SITE "${KT11_NATIVE_BUILD}/web" CACHE PATH "Where the static site is put together")

file(GLOB PC_SOURCES CONFIGURE_DEPENDS src/pc/*.cpp src/pc/soundkit/*.cpp)
set(PROGRAM_DIRS common frame archive screen reader settings input music jokes)
set(PROGRAM_SOURCES)
foreach(dir ${PROGRAM_DIRS})
  file(GLOB found CONFIGURE_DEPENDS src/${dir}/*.cpp)
  list(APPEND PROGRAM_SOURCES ${found})
endforeach()
file(GLOB BROWSER_SOURCES CONFIGURE_DEPENDS src/host/browser/*.cpp)
# The hosts' shared parts that need no SDL and no libpng.
set(HOST_SHARED src/host/buttons.cpp src/host/keymap.cpp src/host/render.cpp)

# Only the issue's own files: a reader run in the native build/issue may have
# left others there. Its SOUND.CFG detects the host's sound: the browser's.
set(ISSUE_PRELOADS)
file(GLOB ISSUE_OWN "${KT11_NATIVE_BUILD}/issue/KT#11.DAT" "${KT11_NATIVE_BUILD}/issue/*.MOD"
     "${KT11_NATIVE_BUILD}/issue/*.S3M" "${KT11_NATIVE_BUILD}/issue/SOUND.CFG")
foreach(file ${ISSUE_OWN})
  get_filename_component(name ${file} NAME)
  list(APPEND ISSUE_PRELOADS "SHELL:--preload-file ${file}@/issue/${name}")
endforeach()
if(NOT EXISTS ${KT11_NATIVE_BUILD}/issue/SOUND.CFG)
  message(FATAL_ERROR "no issue in ${KT11_NATIVE_BUILD}/issue: build the native reader first (make web does)")
endif()

set(WEB_FLAGS -Os -fexceptions)
add_executable(kt11 ${PROGRAM_SOURCES} ${PC_SOURCES} ${HOST_SHARED} ${BROWSER_SOURCES}
               ${KT11_NATIVE_BUILD}/gen/directory.cpp)
target_include_directories(kt11 PRIVATE src ${KT11_OPENMPT_PREFIX}/include)
target_compile_options(kt11 PRIVATE ${WEB_FLAGS})
# Where main() points a reader whose issue is missing; in the page the issue
# is always preloaded.
target_compile_definitions(kt11 PRIVATE KT11_INSTALLED_ISSUE="issue" KT11_BUILD_ISSUE="/issue")
set(HOST_JS ${CMAKE_SOURCE_DIR}/src/host/browser/host.js)
set(FILES_JS ${CMAKE_SOURCE_DIR}/src/host/browser/files.js)
target_link_options(kt11 PRIVATE ${WEB_FLAGS}
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_REMOVE=[openmpt::*,OpenMPT::*,mpt::*,std::*,openmpt_*]"
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=[callMain,ccall,FS,addRunDependency,removeRunDependency]"
  "-sEXPORTED_FUNCTIONS=[_main,_browserAudioRender,_browserTypedText,_browserRedraw,_browserRequestClose,_browserLeave,_browserUnicodeOf,_browserKeysWaiting]"
  "SHELL:--pre-js ${HOST_JS}" "SHELL:--pre-js ${FILES_JS}"
  ${ISSUE_PRELOADS})
target_link_libraries(kt11 PRIVATE ${KT11_OPENMPT_PREFIX}/lib/libopenmpt.a)
set_target_properties(kt11 PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS "${HOST_JS};${FILES_JS};${KT11_NATIVE_BUILD}/issue/KT#11.DAT")

# The site: the page, the program, the data, the offline worker, the notices.
set(SITE_FILES index.html page.js page.css sw.js)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KT11_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/kt11.js ${CMAKE_BINARY_DIR}/kt11.wasm
          ${CMAKE_BINARY_DIR}/kt11.data ${KT11_SITE}/
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_SOURCE_DIR}/web ${CMAKE_COMMAND} -E copy ${SITE_FILES} ${KT11_SITE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/NOTICE ${KT11_SITE}/NOTICE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${KT11_SITE}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${KT11_OPENMPT_PREFIX}/../LICENSE ${KT11_SITE}/LICENSE-libopenmpt.txt
  DEPENDS kt11
  COMMENT "Putting the site together in ${KT11_SITE}"
  VERBATIM)
