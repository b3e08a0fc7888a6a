# The script language needs nothing beyond core: Zstandard for compiled scripts comes through
# core's Compression.
# A script method configured for remote calls is sent through its node, so the module reaches
# the scene's Node.
target_link_libraries(vexon_module_vxscript PUBLIC vexon_scene)
