# cmake -DIN=FILE -DOUT=FILE -DCRLF=ON|OFF -P text_file.cmake: copies a text
# file, with Windows line endings when CRLF is on (what the Windows files
# of dist/ ship with).
file(READ "${IN}" _text)
if(CRLF)
  string(REGEX REPLACE "\r?\n" "\r\n" _text "${_text}")
endif()
file(WRITE "${OUT}" "${_text}")
