/*
 * Checks the policy text, the hash sources and the origin cutting, then the script that is
 * injected into served pages and the application context that carries both. The expected strings
 * are written out in full, so a change of order or spacing in the policy or the injected markup
 * fails here. The last test ties the parts together: the context's assets must report the same
 * script hashes as the injector.
 */
#include "app/src/window/security_policy.h"

#include <gtest/gtest.h>

#include "app/src/startup/app_context.h"
#include "app/src/window/internals_script.h"

namespace kiv::app {
namespace {

TEST(SecurityPolicyTest, FiveDirectivesInOrder) {
  const SecurityPolicy policy = window_policy(std::string(kWindowsIpcOrigin));
  EXPECT_EQ(policy.frame_origin, KIV_SITE_BASE);
  EXPECT_EQ(policy.text(),
            "default-src 'self' ipc: http://ipc.localhost; img-src 'self' data: blob: https:; frame-src " KIV_SITE_BASE
            "; style-src 'self' 'unsafe-inline'; font-src 'self' data:");
  // The sources need not be real hashes, since text_with copies them as they are. They must land
  // before the first semicolon, because only there do they extend default-src.
  const std::vector<std::string> hashes = {"'sha256-A'", "'sha256-B'"};
  const std::string extended = policy.text_with(hashes);
  EXPECT_TRUE(extended.starts_with("default-src 'self' ipc: http://ipc.localhost 'sha256-A' 'sha256-B'; img-src"));
  EXPECT_TRUE(extended.ends_with("font-src 'self' data:"));
}

TEST(SecurityPolicyTest, ScriptHashIsTheBase64OfItsSha256) {
  // The example of the content-security-policy documents.
  EXPECT_EQ(script_hash_source("alert('Hello, world.');"), "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
  // 32 digest bytes make 44 base64 characters with padding; the 8 of the prefix and the closing
  // quote bring that to 53.
  EXPECT_EQ(script_hash_source(internals_script()).size(), 53u);
}

TEST(SecurityPolicyTest, OriginOfAnAddress) {
  EXPECT_EQ(origin_of("https://kiv.quorlen.example"), "https://kiv.quorlen.example");
  EXPECT_EQ(origin_of("https://kiv.quorlen.example/kiv-avatar#c=1"), "https://kiv.quorlen.example");
  EXPECT_EQ(origin_of("http://127.0.0.1:8080/api"), "http://127.0.0.1:8080");
}

TEST(InternalsScriptTest, GoesFirstIntoTheHead) {
  const std::string page = inject_internals("<!doctype html><html><head><title>Kiv</title></head></html>");
  const std::string light_frame = "<meta name=\"theme-color\" content=\"#F5F4F0\">";
  EXPECT_EQ(page, "<!doctype html><html><head><script>" + std::string(internals_script()) + "</script>" + light_frame +
                      "<title>Kiv</title></head></html>");
  // A text without a head still gets the script and the frame colour, placed in front of it.
  EXPECT_TRUE(inject_internals("plain").ends_with("</script>" + light_frame + "plain"));
  // Exactly one script is injected, and its hash is taken over the same bytes that stand between
  // the script tags. A differing byte would make the browser refuse the script.
  EXPECT_EQ(injected_script_hashes(), std::vector<std::string>{script_hash_source(internals_script())});
}

// The entry page's first paint is in the window's theme: the root's theme
// and the frame's colour, and nothing else, change with it.
TEST(InternalsScriptTest, TheDarkThemeReachesTheRootAndTheFrame) {
  // The body carries the same attribute as the root, to show that only the root's one is
  // rewritten.
  const std::string entry = "<html lang=\"en\" data-theme=\"light\"><head></head><body data-theme=\"light\"></body></html>";
  const std::string dark = inject_internals(entry, "dark");
  EXPECT_TRUE(dark.starts_with("<html lang=\"en\" data-theme=\"dark\"><head><script>")) << dark;
  EXPECT_TRUE(dark.ends_with("<meta name=\"theme-color\" content=\"#202020\"></head><body data-theme=\"light\"></body></html>"));
  EXPECT_EQ(inject_internals(entry, "light").find("data-theme=\"dark\""), std::string::npos);
  // A root without the attribute stays as it is.
  EXPECT_TRUE(inject_internals("<html><head></head><p data-theme=\"light\">", "dark").starts_with("<html><head>"));
  // The attribute on a later element must not be mistaken for the root's, even when the root has
  // none.
  EXPECT_NE(inject_internals("<html><head></head><p data-theme=\"light\">", "dark").find("<p data-theme=\"light\">"),
            std::string::npos);
}

TEST(AppContextTest, HoldsTheOneWindowThePolicyAndThePackage) {
  core::Result<AppContext> context = create_app_context();
  ASSERT_TRUE(context.ok());
  EXPECT_EQ(context->product_name, "Kiv");
  EXPECT_EQ(context->version, "0.1.9");
  EXPECT_EQ(context->identifier, "com.quorlen.kiv");
  ASSERT_EQ(context->windows.size(), 1u);
  const WindowSettings& w = context->main_settings();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Kiv");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(1080.0, 720.0));
  EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(900.0, 620.0));
  EXPECT_TRUE(w.centered && w.resizable && w.maximizable && w.minimizable && w.closable && w.visible && w.decorations);
  EXPECT_FALSE(w.zoom_hotkeys || w.transparent || w.always_on_top || w.fullscreen || w.incognito);
  // No theme means that the window follows the system.
  EXPECT_EQ(w.theme, std::nullopt);
  EXPECT_EQ(css_hex(w.background), "#F5F4F0");
  EXPECT_EQ(w.background.alpha, 255);
  EXPECT_EQ(context->package.name, "Kiv");
  EXPECT_EQ(context->package.version, "0.1.9");
  EXPECT_EQ(context->package.authors, "Quorlen");
  EXPECT_EQ(context->package.short_name, "kiv");
  EXPECT_TRUE(context->policy.text().starts_with("default-src 'self' ipc:"));
  EXPECT_EQ(context->assets->script_hashes(), injected_script_hashes());
  // On Linux the browser window shows the page's own icon.
  EXPECT_FALSE(context->default_icon.has_value());
}

}  // namespace
}  // namespace kiv::app
