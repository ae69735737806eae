// Compiled only to build the precompiled headers of a header set (cmake/ZvBuildSpeed.cmake).
