# cmake -DBUILD_DIR=B -DPREFIX=P -DLIBDIR=lib -DDATADIR=share -DSYSCONFDIR=etc -P check_install.cmake
# Installs the build into a fresh prefix and checks it as its users would:
# each edition in a folder of its own that runs from its desktop entry with no
# variable set and lists the sample network at once; settings beside the
# program file while the user owns the install; and, once the install is
# another's and read-only, two users (two HOMEs) who each keep their own.
include("${CMAKE_CURRENT_LIST_DIR}/runpath.cmake")

function(fail)
  message(FATAL_ERROR ${ARGN})
endfunction()

# A prefix left read-only (or given away) by an earlier run must be removable.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
function(make_writable)
  if(EXISTS "${PREFIX}")
    if(uid EQUAL 0)
      execute_process(COMMAND chown -R 0 "${PREFIX}")
    endif()
    execute_process(COMMAND chmod -R u+w "${PREFIX}" ERROR_QUIET)
  endif()
endfunction()

make_writable()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed:\n${out}")
endif()

check_runpaths("${PREFIX}")
if(RUNPATH_CHECKED LESS 3)
  fail("only ${RUNPATH_CHECKED} installed programs and libraries found")
endif()
set(root "${PREFIX}/${LIBDIR}/tarvexremote")
foreach(file "${root}/corvale/txrem" "${root}/spindar/txrem")
  execute_process(COMMAND readelf -d "${file}" OUTPUT_VARIABLE dynamic)
  if(dynamic MATCHES "${BUILD_DIR}")
    fail("${file} still searches the build tree for libraries:\n${dynamic}")
  endif()
endforeach()
foreach(file "${root}/lib/libNWNETAPI.so" "${PREFIX}/${DATADIR}/tarvexremote/bindery.txt"
             "${PREFIX}/${SYSCONFDIR}/nwnet/net.cfg")
  if(NOT EXISTS "${file}")
    fail("${file} is not installed")
  endif()
endforeach()

# Runs the program through `command` with only what a desktop session gives
# (PATH and HOME) and the headless display under `script`; sets `output`.
function(run_as_user home script output)
  execute_process(COMMAND env -i "PATH=$ENV{PATH}" "HOME=${home}" W16_DISPLAY=headless "W16_SCRIPT=${script}"
                              "W16_SESSION=${PREFIX}/session" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
  if(NOT rc EQUAL 0)
    fail("${ARGN} ended with ${rc}:\n${out}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

# The interval the Update Interval dialog shows to `user` of `edition`.
function(shown_interval user edition result)
  set(dump "${PREFIX}/read.json")
  file(REMOVE "${dump}")
  file(WRITE "${PREFIX}/read.script" "menu &Configure &UpdateInterval...\ndump ${dump}\nkey ESCAPE\nmenu &File E&xit\n")
  run_as_user("${PREFIX}/${user}" "${PREFIX}/read.script" out "${PREFIX}/bin/${edition}-remote")
  file(READ "${dump}" state)
  string(JSON dialog GET "${state}" windows 0)
  string(JSON count LENGTH "${dialog}" children)
  set(shown "")
  math(EXPR last "${count} - 1")
  foreach(k RANGE ${last})
    string(JSON id GET "${dialog}" children ${k} id)
    if(id EQUAL 4009)
      string(JSON shown GET "${dialog}" children ${k} text)
    endif()
  endforeach()
  set(${result} "${shown}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${PREFIX}/session")
file(CHMOD "${PREFIX}/session" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(dump "${PREFIX}/first.json")
file(WRITE "${PREFIX}/first.script" "dump ${dump}\nmenu &File E&xit\n")

foreach(pair "corvale;Corvale Remote Support" "spindar;Spindar Remote Support")
  list(GET pair 0 edition)
  list(GET pair 1 title)
  set(home "${root}/${edition}")
  foreach(file "${home}/txrem" "${home}/viewer.exe" "${home}/txr.hlp" "${PREFIX}/bin/${edition}-remote")
    if(NOT EXISTS "${file}")
      fail("${file} is not installed")
    endif()
  endforeach()

  set(entry "${PREFIX}/${DATADIR}/applications/${edition}-remote.desktop")
  if(NOT EXISTS "${entry}")
    fail("${entry} is not installed")
  endif()
  file(STRINGS "${entry}" lines)
  foreach(wanted "Name=${title}" "Exec=${PREFIX}/bin/${edition}-remote" "Icon=${edition}-remote")
    list(FIND lines "${wanted}" at)
    if(at LESS 0)
      fail("${entry} has no line ${wanted}")
    endif()
  endforeach()

  # Started as the desktop entry starts it, the first time: the sample
  # stations are listed, and the owner's settings go beside the program.
  file(REMOVE "${dump}")
  run_as_user("${PREFIX}/owner" "${PREFIX}/first.script" out "${PREFIX}/bin/${edition}-remote")
  file(READ "${dump}" state)
  if(NOT state MATCHES "FRONTDESK\\\\t00001A2B\\\\t0000C04E129F")
    fail("the ${edition} edition did not list the sample bindery:\n${out}")
  endif()
  if(NOT EXISTS "${home}/txr.ini" OR EXISTS "${PREFIX}/owner/.local/share/tarvexremote")
    fail("the owner's ${edition} settings are not beside the installed program file")
  endif()
  file(REMOVE "${home}/txr.ini")

  # A 32 x 32 PNG: the signature, then the IHDR chunk's width and height.
  set(icon "${PREFIX}/${DATADIR}/icons/hicolor/32x32/apps/${edition}-remote.png")
  if(NOT EXISTS "${icon}")
    fail("${icon} is not installed")
  endif()
  file(READ "${icon}" head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d494844520000002000000020$")
    fail("${icon} is not a 32 x 32 PNG (starts ${head})")
  endif()
endforeach()

# The install as a system's: read-only, and (for a root tester, whom no mode
# stops) owned by another user.
execute_process(COMMAND chmod -R a-w "${root}")
if(uid EQUAL 0)
  execute_process(COMMAND chown -R 65534 "${root}")
endif()

# Without a home there is no folder of the user's own: said, and no start.
execute_process(COMMAND env -i "PATH=$ENV{PATH}" W16_DISPLAY=headless "${PREFIX}/bin/corvale-remote"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT out MATCHES "corvale-remote: neither XDG_DATA_HOME nor HOME is set")
  fail("a start without a home ended with ${rc}:\n${out}")
endif()

foreach(edition corvale spindar)
  foreach(pair "one;17" "two;42")
    list(GET pair 0 user)
    list(GET pair 1 interval)
    file(WRITE "${PREFIX}/set.script"
         "menu &Configure &UpdateInterval...\nkey END BACK BACK BACK BACK BACK\ntype ${interval}\nkey RETURN\nmenu &File E&xit\n")
    run_as_user("${PREFIX}/${user}" "${PREFIX}/set.script" out "${PREFIX}/bin/${edition}-remote")
  endforeach()
  foreach(pair "one;17" "two;42")
    list(GET pair 0 user)
    list(GET pair 1 interval)
    set(own "${PREFIX}/${user}/.local/share/tarvexremote/${edition}")
    file(READ "${own}/txr.ini" ini)
    if(NOT ini MATCHES "UpdateInterval=${interval}\n")
      fail("user ${user}'s ${edition} settings hold no interval ${interval}:\n${ini}")
    endif()
    foreach(file txrem viewer.exe txr.hlp)
      if(NOT IS_SYMLINK "${own}/${file}")
        fail("${own}/${file} is not a link to the installed file")
      endif()
    endforeach()
    # Read back by a new start: the dialog shows the user's own interval.
    shown_interval("${user}" ${edition} shown)
    if(NOT shown STREQUAL "${interval}")
      fail("user ${user}'s ${edition} dialog shows '${shown}', not ${interval}")
    endif()
  endforeach()
  if(EXISTS "${root}/${edition}/txr.ini")
    fail("a user's ${edition} settings went into the shared install")
  endif()
endforeach()

# The installed files move (as an upgrade that lays them out anew would move
# them): the launcher points the user's links at the new place, and the
# user's settings stay.
set(old_prefix "${PREFIX}")
set(PREFIX "${PREFIX}-moved")
file(REMOVE_RECURSE "${PREFIX}")
file(RENAME "${old_prefix}" "${PREFIX}")
shown_interval(one corvale shown)
file(READ_SYMLINK "${PREFIX}/one/.local/share/tarvexremote/corvale/txrem" target)
file(RENAME "${PREFIX}" "${old_prefix}")
set(PREFIX "${old_prefix}")
if(NOT shown STREQUAL "17")
  fail("after the move user one's dialog shows '${shown}', not 17")
endif()
if(NOT target STREQUAL "${PREFIX}-moved/${LIBDIR}/tarvexremote/corvale/txrem")
  fail("after the move user one's program link points to ${target}")
endif()

make_writable()
