; The setup program: one installer for 32-bit and 64-bit Windows. It puts the screen saver of
; the system's own architecture into the system folder, makes it the user's screen saver and
; registers its uninstaller with Add/Remove Programs. Silent with /S.
;
;   makensis -DSCR_X86=<32-bit .scr> -DSCR_X64=<64-bit .scr> -DOUTFILE=<setup .exe> <this file>
;
; The name, the maker and the version record come from the screen saver's own resource script,
; so that both files always carry the same record.

Unicode true
; Windows takes a program named "...Setup.exe" for a setup program and loads its compatibility
; shims into it, which NSIS warns of; that is the name users look for, so it stays.
!pragma warning disable 9000
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include LogicLib.nsh
!include x64.nsh

; makensis works in this script's folder.
!define RESOURCES "../platform/win32/TobbleScreenSaver.rc"
!searchparse /file "${RESOURCES}" `  1, "` PRODUCT `"`
!searchparse /file "${RESOURCES}" `FILEVERSION ` FV1 `,` FV2 `,` FV3 `,` FV4
!searchparse /file "${RESOURCES}" `PRODUCTVERSION ` PV1 `,` PV2 `,` PV3 `,` PV4
!define FILE_VERSION "${FV1}.${FV2}.${FV3}.${FV4}"

VIFileVersion "${FILE_VERSION}"
VIProductVersion "${PV1}.${PV2}.${PV3}.${PV4}"
!macro VersionString NAME
  !searchparse /file "${RESOURCES}" `VALUE "${NAME}", "` VALUE_${NAME} `"`
  VIAddVersionKey /LANG=1033 "${NAME}" "${VALUE_${NAME}}"
!macroend
!insertmacro VersionString CompanyName
!insertmacro VersionString FileDescription
!insertmacro VersionString FileVersion
!insertmacro VersionString InternalName
!insertmacro VersionString LegalCopyright
!insertmacro VersionString LegalTrademarks
!insertmacro VersionString OriginalFilename
!insertmacro VersionString ProductName
!insertmacro VersionString ProductVersion
!insertmacro VersionString Comments
!define PUBLISHER "${VALUE_CompanyName}"

!define SCR_NAME "TobbleScreenSaver.scr"
!define DESKTOP_KEY "Control Panel\Desktop"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TobbleScreenSaver"
!define UNINSTALLER "uninstall.exe"
; SystemParametersInfo: the screen saver switched on, for the running session too.
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATEINIFILE_SENDCHANGE 3
!define ERROR_ELEVATION_REQUIRED 740
!define ERROR_PRODUCT_VERSION 1638

; The Windows Installer packages of the same screen saver, by the codes they are found by.
!define PACKAGE_SOURCE "TobbleScreenSaver.wxs"
!searchparse /file "${PACKAGE_SOURCE}" `x86 ?><?define UpgradeCode = "` PACKAGE_X86 `"`
!searchparse /file "${PACKAGE_SOURCE}" `x64 ?><?define UpgradeCode = "` PACKAGE_X64 `"`

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PUBLISHER}"
; The uninstaller's folder; the screen saver itself goes into the system folder.
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The system folder and the registry of the system's own architecture: a 32-bit installer on
; 64-bit Windows would otherwise write into SysWOW64 and the 32-bit registry view.
!macro NativeSystem
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    SetRegView 64
  ${EndIf}
!macroend

!macro RequireAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Installing ${PRODUCT} needs administrator rights." /SD IDOK
    SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    Quit
  ${EndIf}
!macroend

; A machine has this setup or a Windows Installer package of the screen saver, never both: the
; two would install the same file and each remove it from under the other.
!macro RefuseBesidePackage UPGRADE_CODE
  System::Call 'msi::MsiEnumRelatedProductsW(w "${UPGRADE_CODE}", i 0, i 0, w .r1) i .r0'
  ${If} $0 = 0
    MessageBox MB_ICONSTOP "${PRODUCT} is installed on this computer by its Windows Installer \
      package. Uninstall it from Add/Remove Programs first, or keep using the package." /SD IDOK
    SetErrorLevel ${ERROR_PRODUCT_VERSION}
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RequireAdministrator
  !insertmacro RefuseBesidePackage "${PACKAGE_X86}"
  !insertmacro RefuseBesidePackage "${PACKAGE_X64}"
FunctionEnd

Function un.onInit
  !insertmacro RequireAdministrator
FunctionEnd

; The size in KB (rounded up) of a file, into $0.
!macro FileSizeKb PATH
  FileOpen $1 "${PATH}" r
  FileSeek $1 0 END $0
  FileClose $1
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
!macroend

Section
  !insertmacro NativeSystem
  SetOutPath $SYSDIR
  ${If} ${RunningX64}
    File "/oname=${SCR_NAME}" "${SCR_X64}"
  ${Else}
    File "/oname=${SCR_NAME}" "${SCR_X86}"
  ${EndIf}
  !insertmacro FileSizeKb "$SYSDIR\${SCR_NAME}"
  StrCpy $2 $0

  SetOutPath $INSTDIR
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  !insertmacro FileSizeKb "$INSTDIR\${UNINSTALLER}"
  IntOp $2 $2 + $0

  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${SCR_NAME}"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, \
                i ${SPIF_UPDATEINIFILE_SENDCHANGE})"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${FILE_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\${SCR_NAME},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The shared software register (Orvane.ini in the Windows folder) and the user's speed setting
; stay: other programs of the maker, and a later install, use them.
Section Uninstall
  !insertmacro NativeSystem
  Delete "$SYSDIR\${SCR_NAME}"
  ; Only while it still names this screen saver: the user may have chosen another since.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$SYSDIR\${SCR_NAME}"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ; The maker's folder, when no other program of theirs is left in it.
  RMDir "$INSTDIR\.."
SectionEnd
