# libwebp, Debian's (cmake/dependencies.cmake).
target_link_libraries(vexon_module_webp PUBLIC vexon_thirdparty_webp)
