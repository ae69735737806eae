# The Qt windows. Every GUI folder depends on the engine, never the reverse.
find_package(Qt6 REQUIRED COMPONENTS Widgets Charts Test)

# The Qt headers every window library includes, compiled once.
zv_add_header_set(zvqtheaders PIC ON LIBS Qt6::Widgets HEADERS <QtWidgets> <string> <vector>)

add_subdirectory(widgets)
add_subdirectory(analysis)
add_subdirectory(generator)
add_subdirectory(options)
add_subdirectory(monitor)
add_subdirectory(app)
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/gui ${CMAKE_BINARY_DIR}/bench/gui)
