# xml::sanitizers carries the sanitizer options to every target: xmlreadings links it
# publicly, and the program, the tests and the fuzzer all link xmlreadings.
#
# XML_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first error,
# with debug information for the stacks and with Q_ASSERT on.
# XML_FUZZ: the same, plus libFuzzer's coverage instrumentation (clang only); its build
# is sanitized throughout because the fuzzer links our instrumented code.

option(XML_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(XML_FUZZ "Build the libFuzzer target in fuzz/ (clang only)" OFF)

if(XML_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "XML_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++); no fuzzer is built")
    set(XML_FUZZ OFF)
endif()

add_library(xmlsanitizers INTERFACE)
add_library(xml::sanitizers ALIAS xmlsanitizers)

if(XML_SANITIZE OR XML_FUZZ)
    set(sanitizerOptions
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_compile_options(xmlsanitizers INTERFACE ${sanitizerOptions} -g)
    target_link_options(xmlsanitizers INTERFACE ${sanitizerOptions})
    # Q_ASSERT runs here in any build type: Qt's CMake adds QT_NO_DEBUG to all but Debug.
    target_compile_definitions(xmlsanitizers INTERFACE QT_FORCE_ASSERTS)
endif()

if(XML_FUZZ)
    # Coverage feedback for libFuzzer; only the fuzzer itself links libFuzzer's main.
    target_compile_options(xmlsanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
