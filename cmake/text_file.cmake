# cmake -DIN=FILE -DOUT=FILE -DCRLF=ON|OFF [-DVERSION_HEADER=FILE] -P text_file.cmake:
# copies a text file, with Windows line endings when CRLF is on (what the
# Windows files of dist/ ship with). With VERSION_HEADER, @TAMRIX_VERSION@
# becomes the release's version as that header sets it (1.163.R.0); with
# -DREPORT_TO=PLACE, @TAMRIX_REPORT_TO@ becomes PLACE (without it, "wherever
# you got Tamrix").
file(READ "${IN}" _text)
if(VERSION_HEADER)
  file(STRINGS "${VERSION_HEADER}" _release REGEX "^#define TAMRIX_RELEASE [0-9]+$")
  string(REGEX REPLACE "^#define TAMRIX_RELEASE " "" _release "${_release}")
  if(NOT _release MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${VERSION_HEADER} sets no TAMRIX_RELEASE")
  endif()
  string(REPLACE "@TAMRIX_VERSION@" "1.163.${_release}.0" _text "${_text}")
endif()
# Where a crash report goes (the build's TAMRIX_REPORT_TO, as the tool says it).
if(REPORT_TO)
  string(REPLACE "@TAMRIX_REPORT_TO@" "${REPORT_TO}" _text "${_text}")
else()
  string(REPLACE "@TAMRIX_REPORT_TO@" "wherever you got Tamrix" _text "${_text}")
endif()
if(CRLF)
  string(REGEX REPLACE "\r?\n" "\r\n" _text "${_text}")
endif()
file(WRITE "${OUT}" "${_text}")
