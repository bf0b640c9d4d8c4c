# Rules of the Windows build (mingw-w64 toolchains in cmake/toolchains,
# driven by scripts/cross-build.sh).

# Wide Windows calls by default, std::min and std::max left alone, and the
# Windows 10 API.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)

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
    kiv_tsf_wine_test
    kiv_ui_test kiv_ui_win32_test kiv_candidate_test kiv_candidate_win32_test
    kiv_candidate_snapshots_test kiv_osk_test kiv_osk_win32_test)

# The test cases that fail under wine because wine lacks a function, left
# out of the wine run (--gtest_filter) and run on Windows:
# "program|Suite.Case|the function: why".
set(KIV_WINE_GAPS
    "kiv_ui_win32_test|DWriteTextEngine.ShapesBanglaConjuncts|IDWriteTextAnalyzer::GetGlyphs: wine 8 shapes no Bengali (no conjuncts, vowel signs left where they were typed)"
    "kiv_candidate_win32_test|Rasterizer.RendersEmojiInColour|IDWriteFontFace4::GetGlyphImageFormats: wine 8 reads no colour bitmap glyphs (CBDT), the only colour glyphs of Debian's emoji face, so the prefix's emoji face is Symbola, in one colour")

# The test programs of the Linux stand-ins, never built for Windows:
# "program|why".
set(KIV_LINUX_ONLY_TESTS
    "kiv_ui_cairo_test|cairo and pango, the drawing's Linux stand-ins for Direct2D and DirectWrite"
    "kiv_osk_cairo_test|the board on cairo and pango, the Linux stand-ins of the GDI painter"
    "kiv_osk_x11_test|the keyboard's X11 window and XTest sender, the Linux stand-ins of its window and SendInput"
    "kiv_candidate_x11_test|the pop-ups on an X display, the Linux stand-in of the layered windows")

# kiv_wine_gap_filter(OUT PROGRAM): the --gtest_filter argument that leaves
# out PROGRAM's listed gaps, or nothing.
function(kiv_wine_gap_filter out program)
  set(cases "")
  foreach(gap IN LISTS KIV_WINE_GAPS)
    string(REPLACE "|" ";" fields "${gap}")
    list(GET fields 0 gap_program)
    list(GET fields 1 gap_case)
    if(gap_program STREQUAL program)
      list(APPEND cases "${gap_case}")
    endif()
  endforeach()
  if(cases)
    list(JOIN cases ":" joined)
    set(${out} "--gtest_filter=-${joined}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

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
