# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads flavour,
# which has std::jthread). Programs are linked statically, so they run without the
# compiler's DLLs beside them. Libraries built for Windows are found below
# SONVALE_WINDOWS_DEPS (the codecs and GoogleTest, see tools/windows/build-deps), and
# test programs run through Wine (tools/windows/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian's zlib for mingw comes as a DLL too, which FindZLIB would take by its full path
# despite -static: Windows has no zlib1.dll (Wine has one of its own, which hides this).
set(ZLIB_USE_STATIC_LIBS ON)
# Static libraries only: an import library (.dll.a) would need its DLL beside the program.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(SONVALE_WINDOWS_DEPS "" CACHE PATH "Prefix holding the libraries built for Windows")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${SONVALE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config answers for the Windows libraries only, never the build machine's.
if(SONVALE_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${SONVALE_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Test programs run through Wine, in a prefix kept in the build folder.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run ${CMAKE_BINARY_DIR}/wine)
endif()
