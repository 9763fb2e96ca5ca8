# The installed SDK, tried as an app developer tries it, from folders outside
# the source tree (a scratch folder under TMPDIR):
#  1. consumer/: find_package(Tavro), link, run: the libraries work;
#  2. the README's app, its "<!-- consumer: PATH -->" files taken as they
#     stand, built with tavro_add_app and run on the device by its tour
#     script with no server options, from yet another folder: the banner
#     shows test ads (the screenshots' banners are not blank), touching the
#     Halvex ad opens its landing page, the server recorded IMPRESSION and
#     LANDINGPAGE;
#  3. code-forms-app/: a second app, its form built in code and no resources
#     of its own: the device runtime needs nothing of the sample app; and the
#     errors a developer meets: the sample's steps and options refused, an
#     ad server that cannot be reached said once, missing resources named.
# Variables: BUILD_DIR, SOURCE_DIR (this folder), README, SOURCE_ROOT,
# SANITIZER_FLAGS (the sanitizer pass builds the apps as it built the SDK),
# CONVERT (ImageMagick's convert).
cmake_minimum_required(VERSION 3.25)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(scratch_root "$ENV{TMPDIR}")
else()
  set(scratch_root /tmp)
endif()
string(RANDOM LENGTH 10 suffix)
set(work ${scratch_root}/tavro-install-${suffix})
cmake_path(IS_PREFIX SOURCE_ROOT "${work}" NORMALIZE inside)
if(inside)
  message(FATAL_ERROR "the scratch folder ${work} is inside the source tree ${SOURCE_ROOT}")
endif()
file(MAKE_DIRECTORY ${work})
message(STATUS "working in ${work} (removed when every check passed)")
set(prefix ${work}/sdk)
# The device's resource folder is the app's own unless a check says otherwise.
unset(ENV{VUNA_APP_RES_DIR})

# Runs a command; its status, output and error output land in <var>_rc,
# <var>_out and <var>_err. Stops the test when it fails and EXPECT is not
# given (EXPECT <status>: that status is required).
function(run var)
  cmake_parse_arguments(PARSE_ARGV 1 RUN "" "WORKING_DIRECTORY;EXPECT" "COMMAND")
  if(NOT RUN_WORKING_DIRECTORY)
    set(RUN_WORKING_DIRECTORY ${work})
  endif()
  execute_process(COMMAND ${RUN_COMMAND} WORKING_DIRECTORY ${RUN_WORKING_DIRECTORY} TIMEOUT 600
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT DEFINED RUN_EXPECT)
    set(RUN_EXPECT 0)
  endif()
  if(NOT rc STREQUAL RUN_EXPECT)
    message(FATAL_ERROR "exit status ${rc}, not ${RUN_EXPECT}: ${RUN_COMMAND}\n${out}\n${err}")
  endif()
  set(${var}_rc "${rc}" PARENT_SCOPE)
  set(${var}_out "${out}" PARENT_SCOPE)
  set(${var}_err "${err}" PARENT_SCOPE)
endfunction()

function(expect_in text what context)
  string(FIND "${text}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${context}: \"${what}\" is missing from:\n${text}")
  endif()
endfunction()

# Configures and builds the project in <source> against the SDK, in <source>/build.
function(build_app source)
  run(configure COMMAND ${CMAKE_COMMAND} -S ${source} -B ${source}/build -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror ${SANITIZER_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZER_FLAGS}")
  run(build COMMAND ${CMAKE_COMMAND} --build ${source}/build)
endfunction()

# The events file as a list of JSON lines (semicolons kept inside them).
function(read_events file var)
  file(READ ${file} text)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(FILTER lines EXCLUDE REGEX "^$")
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

# Field <name> of a JSON line; "" when it has none.
function(json_field line name var)
  string(JSON value ERROR_VARIABLE missing GET "${line}" ${name})
  if(missing)
    set(value "")
  endif()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# The banner's content area ("x,y,w,h") of a shot is not one flat colour
# (what an empty banner shows): an ad is painted there. A text ad is white
# on black; pictures have many colours.
function(expect_banner_painted shot content)
  string(REPLACE "," ";" area "${content}")
  list(GET area 0 x)
  list(GET area 1 y)
  list(GET area 2 w)
  list(GET area 3 h)
  run(colours COMMAND ${CONVERT} ${shot} -crop ${w}x${h}+${x}+${y} +repage -format %k info:)
  string(STRIP "${colours_out}" colours)
  if(NOT colours MATCHES "^[0-9]+$" OR colours LESS 2)
    message(FATAL_ERROR "the banner of ${shot} (${content}) has ${colours} colours: no ad is painted there")
  endif()
endfunction()

# Where the first banner painted its content ("x,y,w,h"): the form the app
# starts on, in portrait.
function(first_banner_content events var)
  foreach(line IN LISTS events)
    json_field("${line}" kind kind)
    if(kind STREQUAL "banner")
      json_field("${line}" content content)
      set(${var} "${content}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no banner was painted")
endfunction()

# The steps' events, in order: "step:TEXT", "view:FORM" and "banner:PICTURE".
function(event_story events var)
  set(story "")
  foreach(line IN LISTS events)
    json_field("${line}" kind kind)
    if(kind STREQUAL "step")
      json_field("${line}" text text)
      list(APPEND story "step:${text}")
    elseif(kind STREQUAL "view")
      json_field("${line}" form form)
      list(APPEND story "view:${form}")
    endif()
  endforeach()
  set(${var} "${story}" PARENT_SCOPE)
endfunction()

# The view right after step <step> names <form>.
function(expect_view_after story step form context)
  list(FIND story "step:${step}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${context}: no step \"${step}\" in the events")
  endif()
  list(LENGTH story count)
  set(next "")
  math(EXPR i "${at} + 1")
  while(i LESS count AND next STREQUAL "")
    list(GET story ${i} item)
    if(item MATCHES "^view:")
      set(next "${item}")
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  if(NOT next STREQUAL "view:${form}")
    message(FATAL_ERROR "${context}: after \"${step}\" the screen showed '${next}', not ${form}")
  endif()
endfunction()

# The reports the server recorded, by action type, from its /stats.
function(expect_reports stats_file context)
  file(READ ${stats_file} stats)
  string(JSON count LENGTH "${stats}" reports)
  set(types "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON type GET "${stats}" reports ${i} actionType)
      list(APPEND types ${type})
    endforeach()
  endif()
  foreach(type ${ARGN})
    if(NOT type IN_LIST types)
      message(FATAL_ERROR "${context}: the server recorded no ${type} (it recorded: ${types})")
    endif()
  endforeach()
endfunction()

run(install COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# 1. The libraries.
file(COPY ${SOURCE_DIR}/consumer DESTINATION ${work})
build_app(${work}/consumer)
run(consumer COMMAND ${work}/consumer/build/consumer)
if(NOT consumer_out STREQUAL "21|1 Main St\nSpringfield\n")
  message(FATAL_ERROR "consumer printed '${consumer_out}', expected '21|1 Main St\nSpringfield\n'")
endif()

# 2. The README's app, from the README's own files.
file(READ ${README} readme)
set(app ${work}/my-ad-app)
string(REGEX MATCHALL "<!-- consumer: [^ ]+ -->" markers "${readme}")
if(NOT markers)
  message(FATAL_ERROR "${README} marks no file with \"<!-- consumer: PATH -->\"")
endif()
foreach(marker ${markers})
  string(REGEX REPLACE "<!-- consumer: ([^ ]+) -->" "\\1" name "${marker}")
  string(FIND "${readme}" "${marker}" at)
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(REGEX MATCH "-->\n```[a-z]*\n(.*)" fenced "${rest}")
  string(FIND "${CMAKE_MATCH_1}" "```" end)
  if(fenced STREQUAL "" OR end EQUAL -1)
    message(FATAL_ERROR "the block after \"${marker}\" in ${README} is not a code block right after it")
  endif()
  string(SUBSTRING "${CMAKE_MATCH_1}" 0 ${end} code)
  file(WRITE ${app}/${name} "${code}")
endforeach()
foreach(name CMakeLists.txt main.cpp tour.script)
  if(NOT EXISTS ${app}/${name})
    message(FATAL_ERROR "the README's app has no ${name}")
  endif()
endforeach()
build_app(${app})

# Run from a folder of its own: the program finds its resources by itself.
set(run_dir ${work}/run)
file(MAKE_DIRECTORY ${run_dir})
run(tour COMMAND ${app}/build/my-ad-app --clock virtual --script ${app}/tour.script --shots shots
  --events events.jsonl --stats stats.json WORKING_DIRECTORY ${run_dir})
expect_in("${tour_out}" "my-ad-app: started the reference ad server at http://127.0.0.1:" "the tour")
string(FIND "${tour_err}" "resource folder" complaint)
if(NOT complaint EQUAL -1)
  message(FATAL_ERROR "the README's app complained about its resources:\n${tour_err}")
endif()
read_events(${run_dir}/events.jsonl events)
set(answers "")
set(test_text FALSE)
foreach(line IN LISTS events)
  json_field("${line}" kind kind)
  if(kind STREQUAL "answer")
    json_field("${line}" type type)
    list(APPEND answers ${type})
  elseif(kind STREQUAL "banner")
    json_field("${line}" text text)
    if(text MATCHES "^Test ad")
      set(test_text TRUE)
    endif()
  endif()
endforeach()
foreach(type text image halvex)
  if(NOT type IN_LIST answers)
    message(FATAL_ERROR "the README's app got no ${type} ad (answers: ${answers})")
  endif()
endforeach()
if(NOT test_text)
  message(FATAL_ERROR "no banner of the README's app showed the text \"Test ad ...\"")
endif()
first_banner_content("${events}" content)
foreach(shot text-ad image-ad halvex-ad)
  expect_banner_painted(${run_dir}/shots/${shot}.png "${content}")
endforeach()
event_story("${events}" story)
expect_view_after("${story}" "tap banner" IDF_PROMO_PAGE_FORM "the README's app")
expect_reports(${run_dir}/stats.json "the README's app" IMPRESSION LANDINGPAGE)
message(STATUS "the README's app shows test ads, opens the landing page, and the server recorded its reports")

# 3. An app with its forms built in code.
file(COPY ${SOURCE_DIR}/code-forms-app DESTINATION ${work})
set(second ${work}/code-forms-app)
build_app(${second})
set(program ${second}/build/code-forms-app)
run(second COMMAND ${program} --clock virtual --screen low --script ${SOURCE_DIR}/code-forms.script --shots shots
  --events events.jsonl --stats stats.json WORKING_DIRECTORY ${second})
expect_in("${second_out}" "code-forms-app: the app ended before line 8" "the app ends on its Exit softkey")
read_events(${second}/events.jsonl events)
event_story("${events}" story)
expect_view_after("${story}" "tap banner" IDF_PROMO_PAGE_FORM "the app with forms in code")
expect_reports(${second}/stats.json "the app with forms in code" IMPRESSION LANDINGPAGE)
first_banner_content("${events}" content)
expect_banner_painted(${second}/shots/halvex.png "${content}")

# What belongs to the sample app is refused, saying why, before anything runs.
file(WRITE ${work}/sample-steps.script "wait 1\nform second\n")
run(form_step COMMAND ${program} --script ${work}/sample-steps.script EXPECT 2)
expect_in("${form_step_err}" "line 2: form second: `form main|second` switches the sample app's forms" "form step")
file(WRITE ${work}/host-step.script "host checkin 1 2 coffee\n")
run(host_step COMMAND ${program} --script ${work}/host-step.script EXPECT 2)
expect_in("${host_step_err}" "`host ...` steps make the sample app's calls into the library" "host step")
run(lat_option COMMAND ${program} --lat 1 EXPECT 2)
expect_in("${lat_option_err}" "--lat is an option of the sample app (vuna-sim), not of the device" "--lat")
run(help COMMAND ${program} --help)
expect_in("${help_out}" "usage: code-forms-app [options]" "--help")

# An ad server that cannot be reached (nothing listens on port 1) is said
# once, with its address and the reason, however often the app tries.
file(WRITE ${work}/wait.script "wait 120\n")
run(unreachable COMMAND ${program} --clock virtual --server http://127.0.0.1:1 --script ${work}/wait.script
  --events unreachable.jsonl)
string(REGEX MATCHALL "cannot reach" told "${unreachable_err}")
list(LENGTH told times)
file(STRINGS ${work}/unreachable.jsonl failures REGEX "\"kind\":\"failure\"")
list(LENGTH failures failure_count)
if(NOT times EQUAL 1 OR failure_count LESS 2)
  message(FATAL_ERROR "an unreachable server was told ${times} times for ${failure_count} failures:\n${unreachable_err}")
endif()
expect_in("${unreachable_err}"
  "code-forms-app: cannot reach the ad server at http://ads.tavro.test (the device's name for 127.0.0.1:1): the server at 127.0.0.1:1 refused the connection"
  "unreachable server")

# A resource folder without one of the library's files: it is named, with
# where the library looks for it.
set(partial ${work}/partial-res)
file(COPY ${program}.res/ DESTINATION ${partial})
file(REMOVE ${partial}/Loading-failure-480x80.png)
run(no_resources COMMAND ${CMAKE_COMMAND} -E env VUNA_APP_RES_DIR=${partial}
  ${program} --clock virtual --script ${work}/wait.script --server http://127.0.0.1:1)
expect_in("${no_resources_err}" "code-forms-app: the app's resource folder ${partial} lacks 1 of the library's"
  "missing resources")
expect_in("${no_resources_err}" "files: Loading-failure-480x80.png. The library reads its screens from ${partial}/480x800/"
  "missing resources")
message(STATUS "the app with forms built in code runs, and refuses and reports as a developer needs")

file(REMOVE_RECURSE ${work})
