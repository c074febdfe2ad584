# tolvane_add_version_block(<target> PRODUCT_VERSION <text> LEGAL_COPYRIGHT <text>
#                           [FILE_DESCRIPTION <text>] [PRODUCT_NAME <text>] [FILE_VERSION <text>]
#                           [COMPANY_NAME <text>] [EXTRA_STRINGS <table> <name> <value> ...])
#
# Builds a version block into <target>: a section ".tolvane_version" that GetFileVersionInfoA reads back
# from the file. The named values go into the string table "040904b0"; EXTRA_STRINGS adds values to other
# tables (for example 040704b0 for German). Texts may hold any bytes but NUL.
function(tolvane_add_version_block target)
  cmake_parse_arguments(VB "" "PRODUCT_VERSION;LEGAL_COPYRIGHT;FILE_DESCRIPTION;PRODUCT_NAME;FILE_VERSION;COMPANY_NAME"
                        "EXTRA_STRINGS" ${ARGN})
  if(NOT DEFINED VB_PRODUCT_VERSION OR NOT DEFINED VB_LEGAL_COPYRIGHT)
    message(FATAL_ERROR "tolvane_add_version_block(${target}) needs PRODUCT_VERSION and LEGAL_COPYRIGHT")
  endif()

  # Magic "TVVB", then the translation pair 0x0409 / 0x04b0 as little-endian WORDs.
  set(hex "54565642" "0904b004")
  set(table "StringFileInfo\\040904b0")
  foreach(pair PRODUCT_VERSION:ProductVersion LEGAL_COPYRIGHT:LegalCopyright FILE_DESCRIPTION:FileDescription
               PRODUCT_NAME:ProductName FILE_VERSION:FileVersion COMPANY_NAME:CompanyName)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 arg)
    list(GET pair 1 name)
    if(DEFINED VB_${arg})
      string(HEX "${table}\\${name}" k)
      string(HEX "${VB_${arg}}" v)
      list(APPEND hex "${k}00${v}00")
    endif()
  endforeach()
  list(LENGTH VB_EXTRA_STRINGS n)
  math(EXPR rest "${n} % 3")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "tolvane_add_version_block(${target}): EXTRA_STRINGS takes <table> <name> <value> triples")
  endif()
  set(i 0)
  while(i LESS n)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET VB_EXTRA_STRINGS ${i} t)
    list(GET VB_EXTRA_STRINGS ${j} name)
    list(GET VB_EXTRA_STRINGS ${k} value)
    string(HEX "StringFileInfo\\${t}\\${name}" kh)
    string(HEX "${value}" vh)
    list(APPEND hex "${kh}00${vh}00")
    math(EXPR i "${i} + 3")
  endwhile()
  list(APPEND hex "00")
  list(JOIN hex "" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," TOLVANE_VERSION_BYTES "${hex}")
  string(MAKE_C_IDENTIFIER "${target}" TOLVANE_VERSION_TARGET)

  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.c")
  file(CONFIGURE OUTPUT "${out}" CONTENT
"/* The version block of @TOLVANE_VERSION_TARGET@, made by tolvane_add_version_block(). */
__attribute__((section(\".tolvane_version\"), used, aligned(4)))
static const unsigned char tolvane_version_block_@TOLVANE_VERSION_TARGET@[] = {@TOLVANE_VERSION_BYTES@};
" @ONLY)
  target_sources(${target} PRIVATE "${out}")
endfunction()
