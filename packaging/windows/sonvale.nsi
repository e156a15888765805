; The per-user installer of Sonvale for Windows, built on Linux with NSIS (makensis):
;   makensis -DVERSION=0.1.0 -DPROGRAM_DIR=<folder of sonvale.exe and sounds\> -DOUT_FILE=<setup.exe> \
;            -DSOUNDS_UNINSTALL=<the uninstaller's lines for the library's files> sonvale.nsi
; It needs no administrator rights: the program and the sound library it ships with (in
; sounds\ beside it) go to the user's own programs folder, with a Start-menu entry and an
; uninstaller listed under the user's installed apps. The uninstaller removes them and
; leaves the user's data folder (presets, a downloaded sound pack) where it is.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP_ID "org.sonvale.Sonvale"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The main window's class: a running program has one, hidden or not.
!define WINDOW_CLASS "Sonvale.MainWindow"

Name "$(APP_NAME)"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\Sonvale"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON_FILE}"
UninstallIcon "${ICON_FILE}"
ManifestDPIAware true
ManifestSupportedOS Win10

; The version information in English and in Simplified Chinese; the system shows the
; block of its own language.
VIProductVersion "${VERSION}.0"
!macro VERSION_KEYS LANG_ID DESCRIPTION
  VIAddVersionKey /LANG=${LANG_ID} "ProductName" "Sonvale"
  VIAddVersionKey /LANG=${LANG_ID} "FileDescription" "${DESCRIPTION}"
  VIAddVersionKey /LANG=${LANG_ID} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG_ID} "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG_ID} "CompanyName" "Sonvale"
  VIAddVersionKey /LANG=${LANG_ID} "LegalCopyright" "Sonvale developers"
!macroend
!insertmacro VERSION_KEYS 1033 "Sonvale Ambient Sounds Setup"
!insertmacro VERSION_KEYS 2052 "Sonvale 环境音 安装程序"

!include MUI2.nsh
!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\sonvale.exe"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckInstallFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The installer speaks the user's UI language where it is Simplified Chinese, and English
; otherwise (the first language is the one for every language not listed).
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString APP_NAME ${LANG_ENGLISH} "Sonvale Ambient Sounds"
LangString APP_NAME ${LANG_SIMPCHINESE} "Sonvale 环境音"
LangString STILL_RUNNING ${LANG_ENGLISH} "Sonvale is running. Choose Quit from its tray icon's menu first, then try again."
LangString STILL_RUNNING ${LANG_SIMPCHINESE} "Sonvale 正在运行。请先从托盘图标的菜单中选择“退出”，然后再试。"
LangString FOLDER_NOT_WRITABLE ${LANG_ENGLISH} "Cannot write to this folder: installing here needs administrator rights. Choose a folder of your own, such as $LOCALAPPDATA\Programs\Sonvale."
LangString FOLDER_NOT_WRITABLE ${LANG_SIMPCHINESE} "无法写入这个文件夹：安装到这里需要管理员权限。请选择您自己的文件夹，例如 $LOCALAPPDATA\Programs\Sonvale。"

; Files in use cannot be replaced or removed: the running program is asked to end first.
!macro REFUSE_WHILE_RUNNING
  FindWindow $0 "${WINDOW_CLASS}"
  StrCmp $0 0 +3
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(STILL_RUNNING)" /SD IDOK
    Abort
!macroend

Function .onInit
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

Function un.onInit
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

; The installer runs without administrator rights: a folder it cannot write to (Program
; Files, the Windows folder, another user's) is refused on the folder page, which stays.
Function CheckInstallFolder
  CreateDirectory "$INSTDIR"
  ClearErrors
  FileOpen $0 "$INSTDIR\.sonvale-install-check" w
  IfErrors 0 writable
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(FOLDER_NOT_WRITABLE)"
    RMDir "$INSTDIR"
    Abort
  writable:
  FileClose $0
  Delete "$INSTDIR\.sonvale-install-check"
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}\sonvale.exe"
  File "${PROGRAM_DIR}\WebView2Loader.dll"
  File /r "${PROGRAM_DIR}\sounds"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Sonvale.lnk" "$INSTDIR\sonvale.exe" "" "$INSTDIR\sonvale.exe" 0 SW_SHOWNORMAL "" "$(APP_NAME)"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "$(APP_NAME)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\sonvale.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Sonvale"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\sonvale.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  ; The library's files by name, then its folders once empty (make-packages lists them):
  ; a folder chosen for the program that held other things keeps them.
  !include "${SOUNDS_UNINSTALL}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Sonvale.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The web engine's caches are the program's, kept on this machine only: they go too.
  ; The data folder in the roaming folder ($APPDATA\${APP_ID}) is the user's and stays.
  ; The engine's processes outlive the program by a few seconds and hold their files
  ; until they end: removed again every half second, for ten seconds at most.
  StrCpy $1 0
  remove_engine_files:
    RMDir /r "$LOCALAPPDATA\${APP_ID}\WebView2"
    IfFileExists "$LOCALAPPDATA\${APP_ID}\WebView2\*.*" 0 engine_files_gone
    IntOp $1 $1 + 1
    IntCmp $1 20 engine_files_gone
    Sleep 500
    Goto remove_engine_files
  engine_files_gone:
  RMDir "$LOCALAPPDATA\${APP_ID}"
SectionEnd
