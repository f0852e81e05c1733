# Build facts the core needs (it links no Qt).
target_compile_definitions(pkurevo_core PRIVATE
  PK_SOUNDS_DIR="${CMAKE_INSTALL_FULL_DATADIR}/pkurevo/sounds")
