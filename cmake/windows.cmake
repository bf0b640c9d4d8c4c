# Rules of the Windows build (mingw-w64 toolchains in cmake/toolchains,
# driven by scripts/cross-build.sh).

# Wide Windows calls by default, std::min and std::max left alone, and the
# Windows 10 API.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# The 32-bit build computes in SSE2 registers, as x86-64 does, instead of
# the x87's 80-bit ones, so that its library scores, ranks and measures
# exactly as the 64-bit one (every processor Windows 10 runs on has SSE2).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# The language data blobs are built by the native build's kivdata (it runs
# under wine too, byte for byte the same, but far slower): KIV_HOST_BUILD
# names that build's folder, and kiv_language_data copies its blobs.
set(KIV_HOST_BUILD "" CACHE PATH "The native build whose language data blobs this build embeds")
if(NOT IS_DIRECTORY "${KIV_HOST_BUILD}")
  message(FATAL_ERROR "KIV_HOST_BUILD must name the native build folder (build/release)")
endif()

# kiv_host_program(OUT NAME FOLDER): the path of the native build's program
# NAME, built in FOLDER of the source tree (as osk/src/cairo), for a build
# step that runs it.
function(kiv_host_program out name folder)
  set(${out} "${KIV_HOST_BUILD}/${folder}/${name}" PARENT_SCOPE)
endfunction()

# The test programs that are built and run under wine (each one CTest
# test); a folder adds its own once its tests hold on Windows.
set(KIV_WINE_TESTS
    kiv_base_test kiv_platform_test kiv_keys_test kiv_records_test kiv_text_test
    kiv_phonetic_test kiv_layouts_test kiv_bijoy_test kiv_onscreen_test kiv_extras_test
    kiv_history_test kiv_insights_test kiv_langdata_test kiv_langdata_builtin_test
    kiv_suggest_test kiv_spell_test kiv_session_test kiv_capi_test kiv_tsf_test
    kiv_tsf_wine_test kiv_app_window_win32_test
    kiv_ui_test kiv_ui_win32_test kiv_candidate_test kiv_candidate_win32_test
    kiv_candidate_snapshots_test kiv_osk_test kiv_osk_win32_test)

# The companion's and dictation's test programs.
list(APPEND KIV_WINE_TESTS
    kiv_online_test kiv_app_state_test kiv_app_registry_test kiv_app_shell_test
    kiv_app_startup_test kiv_app_commands_test kiv_fonts_test kiv_account_test kiv_announce_test
    kiv_update_test kiv_app_clipboard_test kiv_dictation_test)

# What stays Linux-only, and why (each a whole program, or the named files
# of a program that runs under wine):
#   kiv_app_window_test     the Linux window: the loopback bridge shown in
#                           Chromium, X11 raising, the desktop's xdg seams
#                           (the Windows window's are kiv_app_window_win32_test
#                           and kiv_page_wine_window_test)
#   kiv_app_programs_test   starts kiv and kiv-app against the stand-in
#                           Windows of shell scripts and Chromium
#   kiv_fonts_program_test  kiv-app against fontconfig's fc-list
#   kiv_app_system_test     its machine is the stand-in Windows of shell
#                           scripts (testing/stand_in_windows.cc); the real
#                           tools' adapters are not yet tested under wine
#   kiv_app_modes_test      the install step's tests plant symbolic links
#                           (create_symlink fails under wine: "Function not
#                           implemented") and really start an installer
#                           stand-in that is a shell script (under wine that
#                           test does not end); the finish step's expects
#                           Linux's tool path. The report, tray updater and
#                           finish tests pass under wine but for that path.
#   kiv_app_shell_test      runtime_folder_test.cc: the XDG runtime folder
#   kiv_app_startup_test    single_instance_test.cc: the flock and Unix
#                           socket (win32/single_instance_win32_test.cc
#                           tests the named mutex and message window)
#   kiv_app_commands_test   system_commands_test.cc (the stand-in Windows
#                           of scripts); dictation_commands_test.cc (it
#                           plants the fake worker as a symbolic link,
#                           which wine cannot make, and sets variables
#                           through POSIX setenv)
#   kiv_app_clipboard_test  folder_clipboard_test.cc: the folder clipboard
#                           of Linux (win32/png_wic_test.cc reads the PNG
#                           back through WIC in place of libpng)
#   kiv_update_test         /proc's process list
#   kiv_online_test         flock_named_locks_test.cc (win32/
#                           mutex_named_locks_test.cc tests the mutexes)
#   kiv_ui_cairo_test       cairo and pango, the drawing's Linux stand-ins
#                           for Direct2D and DirectWrite
#   kiv_osk_cairo_test      the board on cairo and pango, the Linux
#                           stand-ins of the GDI painter
#   kiv_osk_x11_test        the keyboard's X11 window and XTest sender, the
#                           Linux stand-ins of its window and SendInput
#   kiv_candidate_x11_test  the pop-ups on an X display, the Linux stand-in
#                           of the layered windows
# and single cases that read Linux's own (file modes, glibc's thread
# attributes, /proc/self/mem, XDG folders, a forked child's ended id) are
# left out of the Windows build where they stand.

# The test programs whose suites use the fake site: under wine the harness
# starts a site beside each (cmake/wine/with-fake-site.sh, their emulator).
set(KIV_WINE_FAKE_SITE_TESTS
    kiv_online_test kiv_app_commands_test kiv_account_test kiv_announce_test kiv_update_test)

# The test cases that fail because wine (8) lacks a function, and only
# they, left out of their program's run under wine:
# "program|gtest pattern|function|why".
set(KIV_WINE_GAPS
    "kiv_online_test|SystemWebClientTest.Gzip*|WinHttpSetOption(WINHTTP_OPTION_DECOMPRESSION)|unimplemented: wine asks for no gzip and inflates none, so a gzip body arrives as it was sent"
    "kiv_platform_test|WindowsClipboard.AHolderKeepsOtherThreadsOut|OpenClipboard(NULL)|wine lets a second thread open the clipboard that another thread holds for no window, so the holder is not alone in it"
    "kiv_online_test|SystemWebClientTest.RefusedServerSeesNoRequest|WinHttpCloseHandle in the WINHTTP_CALLBACK_STATUS_SENDING_REQUEST callback|wine sends the request all the same, so a server whose certificate the client refuses still sees it (the client still reports the failure)"
    "kiv_ui_win32_test|DWriteTextEngine.ShapesBanglaConjuncts|IDWriteTextAnalyzer::GetGlyphs|wine 8 shapes no Bengali (no conjuncts, vowel signs left where they were typed)"
    "kiv_candidate_win32_test|Rasterizer.RendersEmojiInColour|IDWriteFontFace4::GetGlyphImageFormats|wine 8 reads no colour bitmap glyphs (CBDT), the only colour glyphs of Debian's emoji face, so the prefix's emoji face is Symbola, in one colour"
)
# Worked round, not left out:
#   - CertVerifyCertificateChainPolicy (CERT_CHAIN_POLICY_SSL) matches a
#     host against DNS subject names only, never an iPAddress one, so the
#     fake site's certificate names 127.0.0.1 as both
#     (cmake/wine/with-fake-site.sh);
#   - CertCreateCertificateChainEngine refuses the configuration's whole
#     size and ignores hExclusiveRoot, so the WinHTTP client gives the
#     Windows 7 size and checks the chain's root is its own.

# The 32-bit build (the library 32-bit applications load) runs the engine's
# and the library's test programs under wine32, beside the C host and the
# DLL smoke.
set(KIV_WINE_TESTS_32BIT
    kiv_base_test kiv_platform_test kiv_keys_test kiv_records_test kiv_text_test
    kiv_phonetic_test kiv_layouts_test kiv_bijoy_test kiv_onscreen_test kiv_extras_test
    kiv_history_test kiv_insights_test kiv_langdata_test kiv_langdata_builtin_test
    kiv_suggest_test kiv_spell_test kiv_session_test kiv_capi_test kiv_tsf_test
    kiv_tsf_wine_test)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KIV_WINE_TESTS ${KIV_WINE_TESTS_32BIT})
endif()

# What wine's own text services framework (wine 8) cannot carry of the
# framework calls the text service makes, as kiv_tsf_wine_test finds them
# when it tries each call itself: "call|why". The test asserts what the
# text service does up to each of these and prints where a step stops; a
# call wine refuses that is missing here, or one listed that wine now
# carries, fails it.
set(KIV_WINE_TSF_GAPS
    "ITfInputProcessorProfileMgr::RegisterProfile|a stub (E_NOTIMPL): registration ends at the profile, after the class keys, and the host registers the profile through ITfInputProcessorProfiles"
    "ITfInputProcessorProfileMgr::UnregisterProfile|a stub (E_NOTIMPL): unregistration leaves the profile, which the host removes through ITfInputProcessorProfiles"
    "ITfKeystrokeMgr::TestKeyDown|a stub that eats nothing and calls no key event sink: the host sends keys to the service's own sink"
    "ITfKeystrokeMgr::KeyDown|a stub (E_NOTIMPL): the host sends keys to the service's own sink"
    "ITfContextComposition|wine's ITfContext does not answer it: no composition starts, so the marked text is never written"
    "ITfRange::Clone|a stub (E_NOTIMPL): the caret is not put after written text, so a commit's session writes nothing after the commit (its space), its key reports the failure and no next words follow, and the text before the caret is not read"
    "ITfRange::ShiftStart|a stub (E_NOTIMPL): the text before the caret is not read"
    "ITfRange::GetText|a stub (E_NOTIMPL): the text before the caret is not read"
    "ITfRange::SetText|a stub (E_NOTIMPL): a composition's text cannot be replaced"
    "ITfRange::CompareStart|a stub (E_NOTIMPL): a dictation target cannot be matched to the selection"
    "ITfRange::CompareEnd|a stub (E_NOTIMPL): a dictation target cannot be matched to the selection"
    "ITfContext::GetActiveView|a stub (E_NOTIMPL): no caret rectangle is read from the document"
    "ITfContext::GetProperty|a stub (E_NOTIMPL): the composition's display attributes cannot be read"
    "ITfContext::RequestEditSession|a request without TF_ES_ASYNC is asked of the store as a synchronous lock, so a store that grants only later refuses every session, the fallback too, and wine's context keeps each refused session with its document")

# kiv_wine_test_target(): the target kiv_wine_tests, everything this
# build's CTest tests run or read (scripts/cross-build.sh builds it alone
# in the 32-bit build). Call it once every target is defined.
function(kiv_wine_test_target)
  set(targets kiv_tsf kiv_capi_host kiv_tsf_smoke kiv_tsf_sim kiv_tsf_testing kiv_tsf_linux
      kiv_tsf_fixture_leaky)
  foreach(test IN LISTS KIV_WINE_TESTS)
    if(TARGET ${test})
      list(APPEND targets ${test})
    endif()
  endforeach()
  add_custom_target(kiv_wine_tests)
  add_dependencies(kiv_wine_tests ${targets})
endfunction()
