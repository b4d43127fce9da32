# xml::warnings: the warnings our own targets are built with. Each target links it privately,
# so that Qt's headers and other projects' code are not held to them.
add_library(xmlwarnings INTERFACE)
add_library(xml::warnings ALIAS xmlwarnings)
target_compile_options(xmlwarnings INTERFACE -Wall -Wextra)
