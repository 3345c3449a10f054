# The stand-in host image: a Windows program linked at the host's image base
# with one zero-filled, writable and executable section first, spanning the
# host's code and data addresses (and free space after them for records), so
# that Tamrix.dll loaded into it writes where the host's bytes would be.
#
# The linker script is the linker's own default with that section put in
# front of .text; it is derived at configure time, as is the DLL's (the
# default less the unwind tables, CMakeLists.txt) by the same function.

execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -Wl,--verbose -x c /dev/null -o /dev/null
  OUTPUT_VARIABLE _ld_verbose ERROR_QUIET)
string(REGEX MATCH "==================================================\n(.*)\n==================================================" _ "${_ld_verbose}")
set(_script "${CMAKE_MATCH_1}")
set(_text_line ".text  __image_base__ + ( __section_alignment__ < 0x1000 ? . : __section_alignment__ ) :")
string(FIND "${_script}" "${_text_line}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "host_image: the linker's default script has no .text line to put the host image before")
endif()
# Writes the default script with one piece of it replaced, only when it
# changes: configure runs at every make, and a script written anew would
# relink every program linked with it.
set(TAMRIX_DEFAULT_LDS "${_script}")
set(TAMRIX_DEFAULT_LDS_TEXT_LINE "${_text_line}")
function(tamrix_linker_script path piece replacement)
  string(FIND "${TAMRIX_DEFAULT_LDS}" "${piece}" _at)
  if("${piece}" STREQUAL "" OR _at EQUAL -1)
    message(FATAL_ERROR "the linker's default script has no \"${piece}\" to replace")
  endif()
  string(REPLACE "${piece}" "${replacement}" _derived "${TAMRIX_DEFAULT_LDS}")
  file(WRITE "${path}.new" "${_derived}\n")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()
# The unwind tables' output section, as the default script has it.
string(REGEX MATCH "\n  \\.eh_frame [^\n]*\n  {\n[^}]*}" TAMRIX_DEFAULT_LDS_EH_FRAME "${_script}")
set(TAMRIX_HOST_IMAGE_LDS "${CMAKE_BINARY_DIR}/host_image.ld")
tamrix_linker_script(${TAMRIX_HOST_IMAGE_LDS} "${TAMRIX_DEFAULT_LDS_TEXT_LINE}"
  ".hostimg __image_base__ + 0x1000 : { KEEP(*(.hostimg)) }\n  .text ALIGN(__section_alignment__) :")

function(tamrix_host_image target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/host_image.S)
  target_link_options(${target} PRIVATE
    -Wl,--image-base=0x400000 -Wl,--disable-dynamicbase -Wl,-T,${TAMRIX_HOST_IMAGE_LDS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TAMRIX_HOST_IMAGE_LDS})
endfunction()
