; The Windows setup program, compiled by scripts/package with makensis, which
; defines:
;   VERSION    1.2.3
;   PUBLISHER  the maker's name
;   URL        the maker's web address
;   OUTFILE    where the setup program goes
;   COMPONENTS an include generated from the staged files: for each format
;              present, TORVA_HAVE_<format> and the macros that install and
;              remove exactly its files (scripts/lib/package.sh)
;   ARTWORK    the folder of the pictures drawn from the editor: TORVA.ico,
;              header.bmp, side.bmp (scripts/lib/package.sh)
;   LICENSE    the licence file, when the project has one
;   SIGNER     when given, a command that signs the PE file it is given in
;              place: the uninstaller and the setup program are signed with it
; A 64-bit program: it installs into the 64-bit folders and registry view.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include "${COMPONENTS}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TORVA"

Name "TORVA ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "TORVA ${VERSION} by ${PUBLISHER}"
; Where the uninstaller goes; the plug-ins go where hosts look for them.
InstallDir "$PROGRAMFILES64\${PUBLISHER}\TORVA"
ShowInstDetails show
ShowUninstDetails show

Var Vst2Dir
Var Summary
; The uninstaller's folder as far as an earlier install into the same place
; created it.
Var EarlierInstallFolderCreated

!ifdef SIGNER
  !uninstfinalize '"${SIGNER}" "%1"'
  !finalize '"${SIGNER}" "%1"'
!endif

!define MUI_ABORTWARNING
!define MUI_ICON "${ARTWORK}/TORVA.ico"
!define MUI_UNICON "${ARTWORK}/TORVA.ico"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${ARTWORK}/header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "${ARTWORK}/header.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ARTWORK}/side.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${ARTWORK}/side.bmp"

!ifdef TORVA_HAVE_CLAP
  !define FORMAT_LIST "VST3, VST2 and CLAP"
!else
  !define FORMAT_LIST "VST3 and VST2"
!endif
!define MUI_WELCOMEPAGE_TITLE "Welcome to TORVA ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "TORVA is a guitar-cabinet simulator: slide the microphone across the speaker, set the cabinet's size, character and output.$\r$\n$\r$\nSetup puts the plug-ins where your hosts look for them: ${FORMAT_LIST}, as you choose. Close your audio programs before you go on.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!ifdef LICENSE
  !insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!endif
!define MUI_COMPONENTSPAGE_TEXT_TOP "Choose the plug-in formats to install. Each goes into the folder its hosts scan."
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE Vst2FolderPagePre
!define MUI_PAGE_HEADER_TEXT "VST2 plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder your VST2 host scans for plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will put the VST2 plug-in TORVA.dll into this folder. If your host scans another folder for VST2 plug-ins, choose that one."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 plug-in folder"
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "TORVA ${VERSION} is installed"
!define MUI_FINISHPAGE_TEXT "$Summary"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The setup program's version resource (its Details tab).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "TORVA"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "TORVA ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright ${PUBLISHER}"

; The outermost folder of $0 that does not exist yet, in $1 ("" when $0
; exists): what an install into $0 creates, and its uninstall removes.
Function OutermostMissingFolder
  Push $2
  StrCpy $1 ""
  StrCpy $2 $0
  ${Do}
    ${If} ${FileExists} "$2\*.*"
      ${Break}
    ${EndIf}
    StrCpy $1 $2
    ${GetParent} $2 $2
  ${LoopUntil} $2 == ""
  Pop $2
FunctionEnd

; Removes what an install recorded under the Uninstall key: each format's
; files, then the folders that install created, as far as they are empty.
; Shared by the uninstaller and by a new install over an old one.
!macro REMOVE_RECORDED_FORMAT format
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${format}Folder"
  ${If} $0 != ""
    !insertmacro TORVA_REMOVE_${format} "$0"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${format}FolderCreated"
    ${If} $1 != ""
      ${Do}
        RMDir $0
        ${If} $0 == $1
          ${Break}
        ${EndIf}
        ${GetParent} $0 $0
      ${LoopUntil} $0 == ""
    ${EndIf}
  ${EndIf}
!macroend

!macro REMOVE_RECORDED
  !insertmacro REMOVE_RECORDED_FORMAT VST3
  !insertmacro REMOVE_RECORDED_FORMAT VST2
  !ifdef TORVA_HAVE_CLAP
    !insertmacro REMOVE_RECORDED_FORMAT CLAP
  !endif
!macroend

; Installs one format's files into folder $0 and records them.
!macro INSTALL_FORMAT format
  Call OutermostMissingFolder
  !insertmacro TORVA_INSTALL_${format} "$0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${format}Folder" "$0"
  ${If} $1 != ""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${format}FolderCreated" "$1"
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  SetShellVarContext all
  StrCpy $Vst2Dir "$PROGRAMFILES64\VSTPlugins"
  ; The folder chosen last time, then one given as /VST2DIR=<folder>.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "VST2Folder"
  ${If} $0 != ""
    StrCpy $Vst2Dir $0
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/VST2DIR=" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 != ""
    StrCpy $Vst2Dir $1
  ${EndIf}
FunctionEnd

!macro ADD_SECTION_SIZE section
  ${If} ${SectionIsSelected} ${section}
    SectionGetSize ${section} $3
    IntOp $2 $2 + $3
  ${EndIf}
!macroend

Section "-Previous install"
  SetRegView 64
  ; A new install replaces an old one whole, wherever its VST2 module went.
  !insertmacro REMOVE_RECORDED
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    ReadRegStr $EarlierInstallFolderCreated HKLM "${UNINSTALL_KEY}" "InstallFolderCreated"
  ${ElseIf} $0 != ""
    Delete "$0\Uninstall.exe"
    RMDir $0
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  StrCpy $Summary "The plug-ins are where your hosts look for them:$\r$\n"
SectionEnd

Section "VST3" SecVST3
  StrCpy $0 "$COMMONFILES64\VST3"
  !insertmacro INSTALL_FORMAT VST3
  StrCpy $Summary "$Summary$\r$\nVST3: $0\TORVA.vst3"
SectionEnd

Section "VST2" SecVST2
  StrCpy $0 $Vst2Dir
  !insertmacro INSTALL_FORMAT VST2
  StrCpy $Summary "$Summary$\r$\nVST2: $0\TORVA.dll"
SectionEnd

!ifdef TORVA_HAVE_CLAP
Section "CLAP" SecCLAP
  StrCpy $0 "$COMMONFILES64\CLAP"
  !insertmacro INSTALL_FORMAT CLAP
  StrCpy $Summary "$Summary$\r$\nCLAP: $0\TORVA.clap"
SectionEnd
!endif

Section "-Uninstaller"
  StrCpy $0 $INSTDIR
  Call OutermostMissingFolder
  SetOutPath $INSTDIR
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ${If} $1 == ""
    StrCpy $1 $EarlierInstallFolderCreated
  ${EndIf}
  ${If} $1 != ""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallFolderCreated" "$1"
  ${EndIf}

  ; The size the system's app list shows, in KiB.
  StrCpy $2 0
  !insertmacro ADD_SECTION_SIZE ${SecVST3}
  !insertmacro ADD_SECTION_SIZE ${SecVST2}
  !ifdef TORVA_HAVE_CLAP
    !insertmacro ADD_SECTION_SIZE ${SecCLAP}
  !endif
  IntOp $2 $2 + 1

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "TORVA"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  StrCpy $Summary "$Summary$\r$\n$\r$\nTo remove TORVA, use the system's list of installed apps."
  DetailPrint "$Summary"
SectionEnd

; The VST2 folder page shows only while VST2 is chosen.
Function Vst2FolderPagePre
  ${IfNot} ${SectionIsSelected} ${SecVST2}
    Abort
  ${EndIf}
FunctionEnd

LangString DESC_VST3 ${LANG_ENGLISH} "The VST3 plug-in (TORVA.vst3 bundle) for current hosts, into $COMMONFILES64\VST3."
LangString DESC_VST2 ${LANG_ENGLISH} "The VST2 plug-in (TORVA.dll) for hosts that still scan a VST2 folder; you choose the folder next."
!ifdef TORVA_HAVE_CLAP
  LangString DESC_CLAP ${LANG_ENGLISH} "The CLAP plug-in (TORVA.clap), into $COMMONFILES64\CLAP."
!endif
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVST3} $(DESC_VST3)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVST2} $(DESC_VST2)
  !ifdef TORVA_HAVE_CLAP
    !insertmacro MUI_DESCRIPTION_TEXT ${SecCLAP} $(DESC_CLAP)
  !endif
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  !insertmacro REMOVE_RECORDED
  Delete "$INSTDIR\Uninstall.exe"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallFolderCreated"
  StrCpy $0 $INSTDIR
  ${If} $1 != ""
    ${Do}
      RMDir $0
      ${If} $0 == $1
        ${Break}
      ${EndIf}
      ${GetParent} $0 $0
    ${LoopUntil} $0 == ""
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
