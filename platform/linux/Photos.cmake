# The photo decoders: libjpeg-turbo (the core links it already) and libpng, in the program, in
# the story tool's check, and in the unit tests, which run the decoders on photos they make.
find_package(PNG REQUIRED)
target_link_libraries(tobble-screensaver PRIVATE PNG::PNG)
target_sources(tobble-story PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Photos.cpp)
target_link_libraries(tobble-story PRIVATE PNG::PNG)
if(BUILD_TESTING)
  target_sources(unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Photos.cpp)
  target_link_libraries(unit_tests PRIVATE PNG::PNG)
endif()
