# Checks a content folder (pictures and script) before it is compiled into the saver, so that a
# wrong file stops the build with a message a pet owner can act on, instead of a saver that shows
# nothing. Used by content/CMakeLists.txt at configure time; it also runs on its own:
#
#   cmake -DTOBBLE_CONTENT_DIR=<folder> -P cmake/ContentCheck.cmake
#
# Only plain CMake is used (no shell, no interpreter), so the check runs wherever CMake runs.

include_guard(GLOBAL)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The pictures every content folder has: file name, kind, width, height. The kinds are
#   bmp24  an uncompressed 24-bit BMP
#   black  an uncompressed 1-bit BMP with palette black (0) and white (1), every pixel black
#   jpeg   a baseline JPEG with three colour components
set(TOBBLE_CONTENT_PICTURES
  title.bmp       bmp24 640 480
  black.bmp       black 640 480
  program.bmp     bmp24 81 70
  glyph-ok.bmp    bmp24 36 18
  glyph-about.bmp bmp24 32 16
)
# The page pictures, 640 x 480: page N is the one the script's marker row "imageN" shows, and a
# folder holds exactly the pages its script names. Page 13 is a 24-bit BMP, the others JPEGs.
set(TOBBLE_CONTENT_PAGES 14)
set(TOBBLE_BITMAP_PAGE 13)
set(TOBBLE_CONTENT_SCRIPT script.txt)
set(TOBBLE_CAPTION_MAX_LENGTH 54)

# The file name of page `number` (1 to 14) and its kind.
function(tobble_page_file number name_var kind_var)
  set(padded "${number}")
  if(number LESS 10)
    set(padded "0${number}")
  endif()
  if(number EQUAL TOBBLE_BITMAP_PAGE)
    set(${name_var} "page${padded}.bmp" PARENT_SCOPE)
    set(${kind_var} bmp24 PARENT_SCOPE)
  else()
    set(${name_var} "page${padded}.jpg" PARENT_SCOPE)
    set(${kind_var} jpeg PARENT_SCOPE)
  endif()
endfunction()

# The file names of a content folder that holds the pages numbered in `pages`.
function(tobble_content_files pages out_var)
  set(names "")
  set(fields ${TOBBLE_CONTENT_PICTURES})
  while(fields)
    list(POP_FRONT fields name kind width height)
    list(APPEND names ${name})
  endwhile()
  foreach(number IN LISTS pages)
    tobble_page_file(${number} name kind)
    list(APPEND names ${name})
  endforeach()
  list(APPEND names ${TOBBLE_CONTENT_SCRIPT})
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# Unsigned little-endian number of `count` bytes at byte `offset` of a hex dump.
function(_tobble_le hex offset count out_var)
  set(value "")
  math(EXPR last "${offset} + ${count} - 1")
  foreach(i RANGE ${last} ${offset} -1)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    string(APPEND value ${byte})
  endforeach()
  math(EXPR value "0x${value}")
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

# The same as a signed 32-bit number (a BMP's height is negative for top-down rows).
function(_tobble_le_signed32 hex offset out_var)
  _tobble_le("${hex}" ${offset} 4 value)
  if(value GREATER_EQUAL 2147483648)
    math(EXPR value "${value} - 4294967296")
  endif()
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

# Unsigned big-endian number of `count` bytes at byte `offset` of a hex dump (JPEG fields).
function(_tobble_be hex offset count out_var)
  math(EXPR at "${offset} * 2")
  math(EXPR digits "${count} * 2")
  string(SUBSTRING "${hex}" ${at} ${digits} value)
  math(EXPR value "0x${value}")
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

# Each check sets `problem` in the caller to a sentence about the file, or to "" when it is fine.

function(_tobble_check_bmp path kind want_width want_height)
  set(problem "" PARENT_SCOPE)
  file(SIZE "${path}" size)
  if(size LESS 54)
    set(problem "too short to be a BMP picture (${size} bytes)" PARENT_SCOPE)
    return()
  endif()
  file(READ "${path}" hex LIMIT 54 HEX)
  string(SUBSTRING "${hex}" 0 4 magic)
  if(NOT magic STREQUAL "424d")
    set(problem "not a BMP picture (a BMP file starts with the letters 'BM')" PARENT_SCOPE)
    return()
  endif()
  _tobble_le("${hex}" 10 4 pixel_offset)
  _tobble_le("${hex}" 14 4 header_size)
  _tobble_le_signed32("${hex}" 18 width)
  _tobble_le_signed32("${hex}" 22 height)
  _tobble_le("${hex}" 26 2 planes)
  _tobble_le("${hex}" 28 2 bits)
  _tobble_le("${hex}" 30 4 compression)
  _tobble_le("${hex}" 46 4 colours_used)

  if(kind STREQUAL "black")
    set(want_bits 1)
  else()
    set(want_bits 24)
  endif()
  math(EXPR header_end "14 + ${header_size}")
  if(header_size LESS 40 OR header_end GREATER size OR NOT planes EQUAL 1)
    set(problem "has a damaged or very old BMP header; re-save it as a Windows BMP" PARENT_SCOPE)
    return()
  endif()
  if(NOT compression EQUAL 0)
    set(problem "is a compressed BMP; the saver needs an uncompressed (RGB) BMP" PARENT_SCOPE)
    return()
  endif()
  if(NOT bits EQUAL want_bits)
    set(problem "has ${bits} bits per pixel; the saver needs a ${want_bits}-bit BMP" PARENT_SCOPE)
    return()
  endif()
  set(rows ${height})
  if(rows LESS 0)
    math(EXPR rows "-${rows}")
  endif()
  if(NOT width EQUAL want_width OR NOT rows EQUAL want_height)
    set(problem "is ${width} x ${rows} pixels; it must be ${want_width} x ${want_height}"
        PARENT_SCOPE)
    return()
  endif()

  set(palette_end ${header_end})
  if(bits EQUAL 1)
    if(NOT colours_used EQUAL 0 AND NOT colours_used EQUAL 2)
      set(problem "has a palette of ${colours_used} colours; a 1-bit BMP needs 2" PARENT_SCOPE)
      return()
    endif()
    math(EXPR palette_end "${header_end} + 8")
  endif()
  math(EXPR stride "(${width} * ${bits} + 31) / 32 * 4")
  math(EXPR pixel_end "${pixel_offset} + ${stride} * ${rows}")
  if(pixel_offset LESS palette_end OR pixel_end GREATER size)
    set(problem "is cut short or damaged: its pixels would end at byte ${pixel_end}, \
but the file has ${size} bytes" PARENT_SCOPE)
    return()
  endif()

  if(kind STREQUAL "black")
    file(READ "${path}" palette OFFSET ${header_end} LIMIT 8 HEX)
    math(EXPR pixel_bytes "${stride} * ${rows}")
    file(READ "${path}" pixels OFFSET ${pixel_offset} LIMIT ${pixel_bytes} HEX)
    if(NOT palette MATCHES "^000000..ffffff.."
       OR pixels MATCHES "[1-9a-f]")
      set(problem "must be all black: palette colour 0 black, colour 1 white, every pixel 0"
          PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(_tobble_check_jpeg path want_width want_height)
  set(problem "" PARENT_SCOPE)
  set(resave "re-save it as a baseline JPEG")
  file(SIZE "${path}" size)
  if(size LESS 4)
    set(problem "too short to be a JPEG picture (${size} bytes)" PARENT_SCOPE)
    return()
  endif()
  file(READ "${path}" start LIMIT 2 HEX)
  if(NOT start STREQUAL "ffd8")
    set(problem "not a JPEG picture (it does not start with the JPEG start marker)" PARENT_SCOPE)
    return()
  endif()
  math(EXPR tail "${size} - 2")
  file(READ "${path}" end OFFSET ${tail} HEX)
  if(NOT end STREQUAL "ffd9")
    set(problem "is cut short: it does not end with the JPEG end marker; ${resave}"
        PARENT_SCOPE)
    return()
  endif()

  # Walk the segments before the image data to the frame header, which tells the coding process
  # and the size.
  set(pos 2)
  while(TRUE)
    math(EXPR needed "${pos} + 4")
    if(needed GREATER size)
      set(problem "is damaged: it ends before its frame header; ${resave}" PARENT_SCOPE)
      return()
    endif()
    file(READ "${path}" segment OFFSET ${pos} LIMIT 4 HEX)
    string(SUBSTRING "${segment}" 0 2 prefix)
    string(SUBSTRING "${segment}" 2 2 marker)
    if(NOT prefix STREQUAL "ff")
      set(problem "is damaged: no JPEG marker at byte ${pos}; ${resave}" PARENT_SCOPE)
      return()
    endif()
    if(marker STREQUAL "ff")  # fill byte before a marker
      math(EXPR pos "${pos} + 1")
      continue()
    endif()
    if(marker MATCHES "^(d[0-7]|01)$")  # markers without a length
      math(EXPR pos "${pos} + 2")
      continue()
    endif()
    if(marker MATCHES "^(d8|d9|da)$")
      set(problem "is damaged: its image data starts before any frame header; ${resave}"
          PARENT_SCOPE)
      return()
    endif()
    _tobble_be("${segment}" 2 2 length)
    if(marker MATCHES "^c[0-35-7]$|^c[9abd-f]$")
      break()
    endif()
    if(length LESS 2)
      set(problem "is damaged: a segment at byte ${pos} has length ${length}; ${resave}"
          PARENT_SCOPE)
      return()
    endif()
    math(EXPR pos "${pos} + 2 + ${length}")
  endwhile()

  if(marker STREQUAL "c2")
    set(problem "progressive JPEG; the saver needs baseline JPEG (re-save without 'progressive')"
        PARENT_SCOPE)
    return()
  endif()
  if(NOT marker STREQUAL "c0")
    string(TOUPPER "${marker}" code)
    set(problem "is a JPEG of a kind the saver cannot show (frame type FF${code}, not baseline); \
${resave}" PARENT_SCOPE)
    return()
  endif()
  math(EXPR needed "${pos} + 10")
  if(length LESS 8 OR needed GREATER size)
    set(problem "is damaged: its frame header is cut short; ${resave}" PARENT_SCOPE)
    return()
  endif()
  # FF C0, length (2), sample precision (1), height (2), width (2), components (1).
  file(READ "${path}" frame OFFSET ${pos} LIMIT 10 HEX)
  _tobble_be("${frame}" 4 1 precision)
  _tobble_be("${frame}" 5 2 height)
  _tobble_be("${frame}" 7 2 width)
  _tobble_be("${frame}" 9 1 components)
  if(NOT precision EQUAL 8)
    set(problem "has ${precision}-bit samples; the saver needs an ordinary 8-bit JPEG" PARENT_SCOPE)
  elseif(NOT components EQUAL 3)
    set(problem "has ${components} colour component(s); the saver needs a colour JPEG with 3 \
(not greyscale, not CMYK)" PARENT_SCOPE)
  elseif(NOT width EQUAL want_width OR NOT height EQUAL want_height)
    set(problem "is ${width} x ${height} pixels; it must be ${want_width} x ${want_height}"
        PARENT_SCOPE)
  endif()
endfunction()

# The script: one row per line (LF or CR LF line ends). A row is a marker ("image1" …
# "image14", exactly) that shows its page picture, or a caption line, which may be empty. The
# slideshow plays rows in any order and number; the check only refuses what cannot be shown.
# Sets `problem` and, in `pages`, the page numbers the markers name (sorted, each once).
function(_tobble_check_script path)
  set(problem "" PARENT_SCOPE)
  set(pages "" PARENT_SCOPE)
  file(READ "${path}" bom LIMIT 3 HEX)
  if(bom STREQUAL "efbbbf")
    set(problem "starts with a byte order mark; save it as plain text without one" PARENT_SCOPE)
    return()
  endif()
  file(READ "${path}" text)
  if(text STREQUAL "")
    set(problem "is empty; a script needs at least one marker row such as \"image1\"" PARENT_SCOPE)
    return()
  endif()

  # Rows are the text before each line feed, and any text after the last one.
  set(rows 0)
  set(named "")
  set(rest "${text}")
  set(first_problem "")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" eol)
    if(eol EQUAL -1)
      set(row "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${eol} row)
      math(EXPR next "${eol} + 1")
      string(SUBSTRING "${rest}" ${next} -1 rest)
    endif()
    string(REGEX REPLACE "\r$" "" row "${row}")
    math(EXPR rows "${rows} + 1")
    if(row MATCHES "^image([1-9]|1[0-4])$")
      list(APPEND named ${CMAKE_MATCH_1})
    elseif(first_problem STREQUAL "")
      _tobble_check_caption("${row}")
      if(NOT row_problem STREQUAL "")
        set(first_problem "line ${rows} ${row_problem}")
      endif()
    endif()
  endwhile()

  if(first_problem STREQUAL "" AND named STREQUAL "")
    set(first_problem "has no marker row (\"image1\" … \"image14\"), so it would never show a \
page picture")
  endif()
  list(REMOVE_DUPLICATES named)
  list(SORT named COMPARE NATURAL)
  set(problem "${first_problem}" PARENT_SCOPE)
  set(pages "${named}" PARENT_SCOPE)
endfunction()

# Sets `row_problem` in the caller for a script row that is not a marker: a caption line.
function(_tobble_check_caption row)
  set(row_problem "" PARENT_SCOPE)
  string(TOLOWER "${row}" lower)
  if(lower MATCHES "^image[0-9]+$")
    set(row_problem "\"${row}\" looks like a marker but is none: markers are \"image1\" … \
\"image14\", in lower case and without leading zeros" PARENT_SCOPE)
  elseif(row MATCHES "[^ -~]")
    set(row_problem "has a character that is not plain ASCII text (a tab, an accented letter, \
a typographic quote...); write it with plain ASCII" PARENT_SCOPE)
  else()
    string(LENGTH "${row}" length)
    if(length GREATER TOBBLE_CAPTION_MAX_LENGTH)
      set(row_problem "is ${length} characters long; a caption may have at most \
${TOBBLE_CAPTION_MAX_LENGTH}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Sets `problem` in the caller for the picture `path` of the given kind and size.
function(_tobble_check_picture path kind width height)
  set(problem "")
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    set(problem "missing")
  elseif(kind STREQUAL "jpeg")
    _tobble_check_jpeg("${path}" ${width} ${height})
  else()
    _tobble_check_bmp("${path}" ${kind} ${width} ${height})
  endif()
  set(problem "${problem}" PARENT_SCOPE)
endfunction()

# Checks every file of the content folder `dir` and stops with one message naming each file that
# is missing or wrong. Sets `pages_var` to the page numbers the folder holds (those its script
# names), for the build to embed.
function(tobble_check_content dir pages_var)
  set(problems "")
  set(script "${dir}/${TOBBLE_CONTENT_SCRIPT}")
  if(NOT EXISTS "${script}" OR IS_DIRECTORY "${script}")
    set(problem "missing")
    set(pages "")
  else()
    _tobble_check_script("${script}")
  endif()
  if(NOT problem STREQUAL "")
    string(APPEND problems "  ${script}: ${problem}\n")
  endif()

  set(fields ${TOBBLE_CONTENT_PICTURES})
  while(fields)
    list(POP_FRONT fields name kind width height)
    _tobble_check_picture("${dir}/${name}" ${kind} ${width} ${height})
    if(NOT problem STREQUAL "")
      string(APPEND problems "  ${dir}/${name}: ${problem}\n")
    endif()
  endwhile()

  # A page the script names must be there and right. A page it does not name would be built in
  # and never shown, most likely for a marker missing from the script (unless the script names
  # no page at all, which its own problem says).
  foreach(number RANGE 1 ${TOBBLE_CONTENT_PAGES})
    tobble_page_file(${number} name kind)
    set(path "${dir}/${name}")
    set(problem "")
    if(number IN_LIST pages)
      _tobble_check_picture("${path}" ${kind} 640 480)
      if(problem STREQUAL "missing")
        set(problem "missing; the script's marker row \"image${number}\" shows it")
      endif()
    elseif(EXISTS "${path}" AND NOT pages STREQUAL "")
      set(problem "is never shown: the script has no marker row \"image${number}\"; add the \
marker where the picture belongs, or remove the file")
    endif()
    if(NOT problem STREQUAL "")
      string(APPEND problems "  ${path}: ${problem}\n")
    endif()
  endforeach()

  if(NOT problems STREQUAL "")
    message(FATAL_ERROR "The content folder ${dir} cannot be built into the saver:\n"
            "${problems}")
  endif()
  set(${pages_var} "${pages}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED TOBBLE_CONTENT_DIR)
    message(FATAL_ERROR "Usage: cmake -DTOBBLE_CONTENT_DIR=<folder> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  get_filename_component(dir "${TOBBLE_CONTENT_DIR}" ABSOLUTE)
  tobble_check_content("${dir}" pages)
  list(JOIN pages ", " pages)
  message(STATUS "${dir}: content is fine (pages ${pages})")
endif()
