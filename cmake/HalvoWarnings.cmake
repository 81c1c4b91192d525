# Warnings for our own code, applied per target.
add_library(halvo_warnings INTERFACE)
target_compile_options(halvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2)
