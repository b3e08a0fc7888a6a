# libjpeg-turbo, Debian's (cmake/dependencies.cmake).
target_link_libraries(vexon_module_jpg PUBLIC vexon_thirdparty_jpeg)
