# The Qt windows. Every GUI folder depends on the engine, never the reverse.
find_package(Qt6 REQUIRED COMPONENTS Widgets Charts Test)

add_subdirectory(widgets)
add_subdirectory(analysis)
add_subdirectory(generator)
add_subdirectory(options)
add_subdirectory(app)
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/gui ${CMAKE_BINARY_DIR}/bench/gui)
