; The same installation as a one-click NSIS installer, for bench/run: the
; benchmark package's files stored uncompressed, installed silently to
; D:\Pemrix, and the desktop shortcut Pemrix.lnk to the program there.
; Everything else as NSIS has it by default (the installer checks the CRC
; of its own data at start).
;
;   makensis -DFILES=FOLDER -DOUTPUT=SETUP.exe nsis_install.nsi

Unicode true
Target amd64-unicode
SetCompress off
SilentInstall silent
RequestExecutionLevel user

Name "Pemrix"
OutFile "${OUTPUT}"
InstallDir "D:\Pemrix"

Section
  SetOutPath "$INSTDIR"
  File /r "${FILES}/*"
  CreateShortCut "$DESKTOP\Pemrix.lnk" "$INSTDIR\Pemrix.exe" "" "$INSTDIR\Pemrix.exe" 0
SectionEnd
