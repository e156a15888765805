# The WebView2 SDK (NuGet package Microsoft.Web.WebView2), fetched at configure time with
# the .NET SDK's own client into the build folder, at one pinned version. Sets
#   WEBVIEW2_FOUND           whether the SDK is there
#   WEBVIEW2_INCLUDE_DIR     the folder of WebView2.h
#   WEBVIEW2_LOADER_DLL      the 64-bit loader, shipped beside the program
#   WEBVIEW2_TARGET_VERSION  the runtime version the SDK describes
# Without dotnet, or when the restore fails, it says so and the SDK is not found.
set(WEBVIEW2_VERSION 1.0.2903.40)
set(webview2_packages ${CMAKE_BINARY_DIR}/webview2-sdk)
set(webview2_root ${webview2_packages}/microsoft.web.webview2/${WEBVIEW2_VERSION})
set(WEBVIEW2_INCLUDE_DIR ${webview2_root}/build/native/include)
set(WEBVIEW2_LOADER_DLL ${webview2_root}/build/native/x64/WebView2Loader.dll)

if(NOT EXISTS ${WEBVIEW2_INCLUDE_DIR}/WebView2.h)
  find_program(DOTNET dotnet)
  if(NOT DOTNET)
    message(WARNING "The .NET SDK (dotnet) is missing: the WebView2 SDK cannot be fetched, so sonvale.exe and "
                    "its packages are not built; the host library, the shell's platform parts and their tests are.")
  else()
    # A project that only names the package: its restore brings the package into the
    # build folder. The framework is the one this SDK builds by default.
    execute_process(COMMAND ${DOTNET} --version OUTPUT_VARIABLE dotnet_version OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX MATCH "^[0-9]+" dotnet_major "${dotnet_version}")
    set(restore_dir ${CMAKE_BINARY_DIR}/webview2-restore)
    file(MAKE_DIRECTORY ${restore_dir})
    file(WRITE ${restore_dir}/webview2-sdk.csproj
"<Project Sdk=\"Microsoft.NET.Sdk\">
  <PropertyGroup><TargetFramework>net${dotnet_major}.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include=\"Microsoft.Web.WebView2\" Version=\"[${WEBVIEW2_VERSION}]\" /></ItemGroup>
</Project>
")
    message(STATUS "Fetching the WebView2 SDK ${WEBVIEW2_VERSION}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
              NUGET_HTTP_CACHE_PATH=${restore_dir}/http-cache
              ${DOTNET} restore ${restore_dir}/webview2-sdk.csproj --packages ${webview2_packages}
      RESULT_VARIABLE restore_result OUTPUT_VARIABLE restore_output ERROR_VARIABLE restore_output)
    if(NOT restore_result EQUAL 0)
      message(WARNING "The WebView2 SDK could not be fetched, so sonvale.exe and its packages are not built:\n"
                      "${restore_output}")
    endif()
  endif()
endif()

if(EXISTS ${WEBVIEW2_INCLUDE_DIR}/WebView2.h AND EXISTS ${WEBVIEW2_LOADER_DLL})
  set(WEBVIEW2_FOUND ON)
  file(STRINGS ${WEBVIEW2_INCLUDE_DIR}/WebView2EnvironmentOptions.h version_line
       REGEX "define CORE_WEBVIEW_TARGET_PRODUCT_VERSION")
  string(REGEX MATCH "L\"([0-9.]+)\"" unused "${version_line}")
  set(WEBVIEW2_TARGET_VERSION ${CMAKE_MATCH_1})
else()
  set(WEBVIEW2_FOUND OFF)
endif()
