# Zstandard, for supercompressed KTX 2 levels: Debian's libzstd, as core uses it
# (cmake/dependencies.cmake).
target_link_libraries(vexon_module_ktx PUBLIC vexon_thirdparty_zstd)
