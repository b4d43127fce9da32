# xml::sanitizers carries the sanitizer options to every target: xmlreadings links it
# publicly, and the program, the tests and the fuzzer all link xmlreadings.
#
# XML_SANITIZE: OFF; address (or ON) for AddressSanitizer and UndefinedBehaviorSanitizer; thread
# for ThreadSanitizer. Either stops at the first error (UBSan here, TSan through TSAN_OPTIONS),
# with debug information for the stacks and with Q_ASSERT on. TSan and ASan cannot share a
# build, hence one value rather than two options.
# XML_FUZZ: address, plus libFuzzer's coverage instrumentation (clang only); its build
# is sanitized throughout because the fuzzer links our instrumented code.

set(XML_SANITIZE OFF CACHE STRING
    "Build with sanitizers: OFF, address (ON: AddressSanitizer and UBSan) or thread")
set_property(CACHE XML_SANITIZE PROPERTY STRINGS OFF ON address thread)
option(XML_FUZZ "Build the libFuzzer target in fuzz/ (clang only)" OFF)

# ON and the other spellings of a boolean stay what ON always was: address.
string(TOLOWER "${XML_SANITIZE}" xmlSanitizer)
if(xmlSanitizer MATCHES "^(on|yes|y|true|1|address)$")
    set(xmlSanitizer address)
elseif(xmlSanitizer MATCHES "^(off|no|n|false|0|)$")
    set(xmlSanitizer off)
elseif(NOT xmlSanitizer STREQUAL "thread")
    message(FATAL_ERROR "XML_SANITIZE must be OFF, ON, address or thread, not ${XML_SANITIZE}")
endif()

if(XML_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "XML_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++); no fuzzer is built")
    set(XML_FUZZ OFF)
endif()

add_library(xmlsanitizers INTERFACE)
add_library(xml::sanitizers ALIAS xmlsanitizers)

if(XML_FUZZ AND xmlSanitizer STREQUAL "thread")
    message(FATAL_ERROR "XML_FUZZ builds with AddressSanitizer: it does not go with "
                        "XML_SANITIZE=thread")
endif()

if(xmlSanitizer STREQUAL "address" OR XML_FUZZ)
    set(sanitizerOptions
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
elseif(xmlSanitizer STREQUAL "thread")
    set(sanitizerOptions -fsanitize=thread -fno-omit-frame-pointer)
endif()

if(sanitizerOptions)
    target_compile_options(xmlsanitizers INTERFACE ${sanitizerOptions} -g)
    target_link_options(xmlsanitizers INTERFACE ${sanitizerOptions})
    # Q_ASSERT runs here in any build type: Qt's CMake adds QT_NO_DEBUG to all but Debug.
    target_compile_definitions(xmlsanitizers INTERFACE QT_FORCE_ASSERTS)
endif()

if(XML_FUZZ)
    # Coverage feedback for libFuzzer; only the fuzzer itself links libFuzzer's main.
    target_compile_options(xmlsanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
