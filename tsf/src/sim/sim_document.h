// The simulated document, the Linux stand-in for an application's text
// field: UTF-16 text with a selection and compositions, edit sessions under
// a lock policy, a grid caret rectangle, a foreground window, and the keys
// the text service re-sends, applied as an application would apply them.
// Tests and kiv-sim hand it to the text service as the document context;
// across the library boundary it is reached through QueryInterface.
//
// Ranges and compositions follow the text as it changes. One thread (the
// simulated UI thread); a COM object, made by create() with a count of 1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tsf/src/com.h"
#include "tsf/src/document_context.h"
#include "tsf/src/send_key.h"

namespace kiv::tsf::sim {

enum class LockPolicy {
  kGranted,     // every session runs at once
  kRefuseSync,  // synchronous requests are refused, the others wait for pump()
  kQueued,      // synchronous requests run at once, the others wait for pump()
  kRefuseAll,   // every request fails
};

// A span of the text in UTF-16 units.
struct Span {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

class SimDocument final : public DocumentContext {
 public:
  // Grid of the caret rectangle: the text's origin on the screen and the
  // size of one character cell.
  static constexpr int32_t kOriginX = 100;
  static constexpr int32_t kOriginY = 200;
  static constexpr int32_t kCellWidth = 8;
  static constexpr int32_t kCellHeight = 16;
  static constexpr uint64_t kOwnWindow = 0x1000;

  static SimDocument* create();

  HResult KIV_COM_CALL QueryInterface(const Guid* iid, void** out) override;
  uint32_t KIV_COM_CALL AddRef() override;
  uint32_t KIV_COM_CALL Release() override;

  HResult KIV_COM_CALL request_edit_session(ClientId client, ComEditSession* session,
                                            uint32_t flags, HResult* session_result) override;
  HResult KIV_COM_CALL read_before_selection(EditCookie cookie, uint32_t max_units,
                                             char16_t* buffer, uint32_t capacity,
                                             uint32_t* length) override;
  HResult KIV_COM_CALL start_composition(EditCookie cookie, ComCompositionSink* sink,
                                         Composition** out) override;
  HResult KIV_COM_CALL set_composition_text(EditCookie cookie, Composition* composition,
                                            const char16_t* text, uint32_t length) override;
  HResult KIV_COM_CALL end_composition(EditCookie cookie, Composition* composition) override;
  HResult KIV_COM_CALL composition_rect(EditCookie cookie, Composition* composition,
                                        Rect* out) override;
  HResult KIV_COM_CALL insert_at_selection(EditCookie cookie, const char16_t* text,
                                           uint32_t length) override;
  HResult KIV_COM_CALL selection(EditCookie cookie, TextRange** out) override;
  HResult KIV_COM_CALL same_range(EditCookie cookie, TextRange* a, TextRange* b,
                                  Bool* same) override;

  // Runs the sessions that wait, in the order they were asked for; how many
  // ran.
  size_t pump();
  // The application ends its open compositions itself (as when the user
  // clicks elsewhere); each sink is told.
  void end_compositions_by_application();
  // Applies the key presses among the inputs (Backspace, Delete, Enter,
  // Tab, Left, Right, Home, End; every key is logged); the count accepted.
  uint32_t send_input(std::span<const KeyInput> inputs);
  // What the application does itself with a key the text service let
  // through, or with a re-sent one.
  void apply_key(uint16_t vk);
  // The application types `text` (UTF-8) over the selection.
  void type(std::string_view text);

  void set_policy(LockPolicy policy) { policy_ = policy; }
  void set_refuse_compositions(bool refuse) { refuse_compositions_ = refuse; }
  void set_refuse_rectangles(bool refuse) { refuse_rectangles_ = refuse; }
  void set_foreground(uint64_t window) { foreground_ = window; }
  uint64_t foreground_window() const { return foreground_; }
  // Replaces the whole text (UTF-8) and puts the caret at its end.
  void set_text(std::string_view text);
  void set_selection(Span selection);

  std::string text() const;
  const std::u16string& units() const { return text_; }
  Span selection_span() const { return selection_; }
  // The open composition's span; none when there is none.
  std::optional<Span> composition() const;
  std::string composition_text() const;
  // The flags of every edit-session request, in order.
  const std::vector<uint32_t>& requests() const { return requests_; }
  // The virtual keys of the presses received.
  const std::vector<uint16_t>& resent_keys() const { return resent_keys_; }
  size_t waiting_sessions() const { return queue_.size(); }

 private:
  class SimComposition;
  class SimRange;
  struct Waiting {
    ComRef<ComEditSession> session;
    uint32_t flags = 0;
  };

  SimDocument() = default;
  ~SimDocument();
  HResult run_session(ComEditSession* session, uint32_t flags);
  // Whether `cookie` is the current lock, and for writing `write`.
  HResult check_lock(EditCookie cookie, bool write) const;
  SimComposition* own_composition(Composition* composition) const;
  SimRange* own_range(TextRange* range) const;
  // Replaces `span` with `text`; every tracked span follows.
  void replace(Span span, std::u16string_view text);
  Rect grid_rect(Span span) const;

  uint32_t count_ = 1;
  std::u16string text_;
  Span selection_;
  LockPolicy policy_ = LockPolicy::kGranted;
  bool refuse_compositions_ = false;
  bool refuse_rectangles_ = false;
  uint64_t foreground_ = kOwnWindow;
  bool locked_ = false;
  bool write_lock_ = false;
  EditCookie cookie_ = 0;
  std::vector<Waiting> queue_;
  std::vector<SimComposition*> compositions_;
  std::vector<SimRange*> ranges_;
  std::vector<uint32_t> requests_;
  std::vector<uint16_t> resent_keys_;
};

}  // namespace kiv::tsf::sim
