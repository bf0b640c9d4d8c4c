# Building the companion page (app/ui) inside the CMake build: its npm
# packages come from the committed lock file, esbuild bundles it, and the
# page pack (every file as one Brotli stream) is what the program embeds.
set(KIV_UI_DIR "${PROJECT_SOURCE_DIR}/app/ui")
find_program(KIV_NODE node REQUIRED)
find_program(KIV_NPM npm REQUIRED)
find_program(KIV_FLOCK flock REQUIRED)

# kiv_page_build(PACK_VAR DIST_VAR): adds the commands that build the page
# into this directory's binary folder and sets PACK_VAR to the pack and
# DIST_VAR to the folder of plain files (what a static server shows).
function(kiv_page_build pack_var dist_var)
  set(dist "${CMAKE_CURRENT_BINARY_DIR}/page")
  set(pack "${CMAKE_CURRENT_BINARY_DIR}/page.pack")
  # The packages follow the lock file; one build at a time installs them
  # (scripts/install-deps.sh does the same, so this is quick).
  set(stamp "${KIV_UI_DIR}/node_modules/.kiv-lock")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${KIV_FLOCK}" "${KIV_UI_DIR}/package-lock.json" sh -c
            "cmp -s package-lock.json node_modules/.kiv-lock || { npm ci --ignore-scripts --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.kiv-lock; }"
    WORKING_DIRECTORY "${KIV_UI_DIR}"
    DEPENDS "${KIV_UI_DIR}/package-lock.json" "${KIV_UI_DIR}/package.json"
    COMMENT "Installing the page's npm packages"
    VERBATIM)
  # The bundle follows its imports by itself; the list only tells the build
  # when to run it again.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${KIV_UI_DIR}/src/*" "${KIV_UI_DIR}/build/*.mjs")
  set(crown "${PROJECT_SOURCE_DIR}/ui/src/mascot.png")
  # The preview shows the real built-in layouts.
  set(layouts "${CMAKE_CURRENT_BINARY_DIR}/sample-layouts.json")
  add_custom_command(
    OUTPUT "${layouts}"
    COMMAND sh -c "\"$1\" layouts > \"$2\"" sh "$<TARGET_FILE:kivtool>" "${layouts}"
    DEPENDS kivtool
    VERBATIM)
  add_custom_command(
    OUTPUT "${pack}"
    COMMAND "${KIV_NODE}" "${KIV_UI_DIR}/build/build.mjs" --out "${dist}" --pack "${pack}"
            --site-base "${KIV_SITE_BASE}" --crown "${crown}" --sample-layouts "${layouts}"
    DEPENDS ${sources} "${stamp}" "${layouts}" "${KIV_UI_DIR}/index.html" "${KIV_UI_DIR}/bundled/KivLogo.png" "${crown}"
    COMMENT "Building the companion page"
    VERBATIM)
  set(${pack_var} "${pack}" PARENT_SCOPE)
  set(${dist_var} "${dist}" PARENT_SCOPE)
endfunction()
