/*
 * Handles the keys and picks of the extras strip and the extras panel. handle_panel_key checks
 * that the panel still fits what is composed, then sends the key to panel_navigation when a tab is
 * open and to strip_navigation otherwise; a true answer means the key ends here. The pick
 * functions copy the chosen item out of the shared fields, then insert text, paste an image or
 * switch a tab. The guards from service.read() and service.write() are confined to small blocks,
 * so none is held while the UI is refreshed, an image is pasted or an edit session is requested.
 */
#include "tsf/src/panel_keys.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "candidate/src/extras_panel.h"
#include "core/src/extras/extras.h"
#include "core/src/extras/recent_extras.h"
#include "tsf/src/edit_session.h"
#include "tsf/src/paste.h"
#include "tsf/src/refresh.h"
#include "tsf/src/service.h"

namespace kiv::tsf {

namespace {

using core::kKeyDown;
using core::kKeyEnter;
using core::kKeyEsc;
using core::kKeyLeft;
using core::kKeyRight;
using core::kKeySpace;
using core::kKeyTab;
using core::kKeyUp;
using core::kShift;

// The clipboard texts of the history's snapshot; none unless it is a list.
std::vector<std::string> clipboard_texts(const Service& service) {
  const auto& history = service.platform().clipboard_history;
  if (!history) return {};
  candidate::ClipboardSnapshot snapshot = history->snapshot();
  if (snapshot.state != candidate::ClipboardSnapshot::State::kList) return {};
  // A plain return would copy the list, since a member of a local object is not moved by itself.
  return std::move(snapshot.texts);
}

// The recent lists, read from the user folder the first time.
core::RecentStore& recent_of(const Service& service, ServiceFields& fields) {
  // The first call fills the store in place, so the fields must come from a write guard; later
  // calls reuse what is kept there.
  if (!fields.recent) {
    core::Session* session = engine_session(*service.module, fields);
    fields.recent = session ? core::load_recent_extras(session->context().folder()) : core::RecentStore{};
  }
  return *fields.recent;
}

// The items of the open tab, as the panel lays them out.
std::vector<core::ExtrasItem> tab_items(const Service& service, ServiceFields& fields,
                                        const std::vector<std::string>& clipboard) {
  const core::RecentStore& recent = recent_of(service, fields);
  return core::extras_items(fields.panel.extras, fields.panel.tab, recent.recent, clipboard);
}

enum class Change { kEmoji, kKaomoji };

// Works on a copy so that the change is made with no guard held, then puts the finished store back
// whole.
void update_recent_extras(const Service& service, Change change, const std::string& text) {
  core::RecentStore copy;
  {
    auto fields = service.write();
    copy = recent_of(service, *fields);
  }
  if (change == Change::kEmoji) {
    core::recent_add_emoji(copy, text);
  } else {
    core::recent_add_kaomoji(copy, text);
  }
  service.write()->recent = std::move(copy);
}

// Ends what is composed and puts a clipboard text after it.
void pick_clipboard_text(const Service& service, const std::string& text, bool synchronous) {
  const AppIdentity app = current_app(*service.platform().process);
  ComRef<DocumentContext> document;
  std::optional<std::string> committed;
  {
    auto fields = service.write();
    fields->panel = PanelContent{};
    if (core::Session* session = engine_session(*service.module, *fields)) {
      committed = session->commit(app.id, app.name);
    }
    // Keeps a reference of its own, so the document can be used after the guard is gone.
    document = fields->document;
  }
  if (document) {
    std::optional<std::string> commit;
    // A composition committed as "ban" is written as "ban " with the clipboard text after it; when
    // there is no commit, no space is added either.
    if (committed) commit = *committed + " ";
    (void)request_edit_session(*service.module, service.state, *document,
                               UpdateAction{"", std::move(commit), text},
                               synchronous ? kEditSyncReadWrite : kEditReadWrite);
  }
  service.popups().hide_candidates();
}

// Keys while a tab of the panel is open.
bool panel_navigation(const Service& service, KeyCode code, Modifiers modifiers) {
  const std::vector<std::string> clipboard = clipboard_texts(service);
  // What to do is only noted under the guard and done after it is released, because
  // pick_panel_cell takes a guard itself.
  enum class Then { kPick, kRefresh, kPassOn } then = Then::kRefresh;
  {
    auto fields = service.write();
    PanelContent& panel = fields->panel;
    const std::vector<core::ExtrasItem> items = tab_items(service, *fields, clipboard);
    // An empty tab gives 0 here, so Down and Right land on cell 0 without the size wrapping below
    // zero.
    const size_t last = items.empty() ? 0 : items.size() - 1;
    const size_t cols = candidate::panel_tab(panel.tab).columns;
    size_t& cell = panel.selected_cell;
    if (code == kKeySpace || code == kKeyEnter) {
      then = Then::kPick;
    } else if (code == kKeyEsc) {
      panel.tab = kPanelClosed;
    } else if (code == kKeyTab) {
      // The five tabs form a ring. Adding 4 modulo 5 is one step back without going negative: 0
      // goes to 4, and 3 to 2. Forward, 4 goes to 0.
      panel.tab = modifiers == kShift ? std::uint8_t((panel.tab + 4) % 5) : std::uint8_t((panel.tab + 1) % 5);
      cell = 0;
    } else if (code == kKeyUp) {
      // With 8 columns, cell 10 moves up to 2, while cell 5 in the first row goes to 0 and does
      // not stay. Down stops at the last item: among 14 items, cell 10 goes to 13.
      cell = cell >= cols ? cell - cols : 0;
    } else if (code == kKeyDown) {
      cell = std::min(cell + cols, last);
    } else if (code == kKeyLeft) {
      cell = cell > 0 ? cell - 1 : 0;
    } else if (code == kKeyRight) {
      cell = std::min(cell + 1, last);
    } else {
      // A key with no meaning in the panel closes the tab and is answered with false, so the
      // caller can go on with it.
      panel.tab = kPanelClosed;
      then = Then::kPassOn;
    }
  }
  switch (then) {
    case Then::kPick:
      pick_panel_cell(service, true);
      return true;
    case Then::kRefresh:
      refresh_ui(service);
      return true;
    case Then::kPassOn:
      return false;
  }
  return false;
}

// Keys while no tab is open: moves between the candidates and the strip.
bool strip_navigation(const Service& service, KeyCode code, Modifiers modifiers, bool list_style,
                      const core::Suggestions& list) {
  enum class Dir { kNone, kForward, kBack } dir = Dir::kNone;
  std::optional<size_t> selected;
  size_t strip_size = 0;
  {
    auto fields = service.read();
    selected = fields->panel.strip_selection;
    strip_size = core::extras_strip(fields->panel.extras).size();
  }
  // Only Tab reads Shift; the other keys mean the same with it held (the
  // chords were dropped before).
  if (code == kKeyTab) {
    dir = modifiers == kShift ? Dir::kBack : Dir::kForward;
  } else if (code == kKeyDown) {
    dir = Dir::kForward;
  } else if (code == kKeyUp) {
    dir = Dir::kBack;
  } else if ((code == kKeyRight || code == kKeyLeft) && (list_style || selected)) {
    // Left and Right get here only in the list style or when the strip already has the focus;
    // otherwise `dir` stays kNone and the key is passed on.
    dir = code == kKeyRight ? Dir::kForward : Dir::kBack;
  }
  if (!selected) {
    // The focus enters the strip only by a forward key on the last candidate: with 5 candidates,
    // selected_index must be 4. Before that the key is left to the list.
    if (dir != Dir::kForward || list.candidates.empty() ||
        list.selected_index + 1 != list.candidates.size()) {
      return false;
    }
    service.write()->panel.strip_selection = 0;
    refresh_ui(service);
    return true;
  }
  const size_t s = *selected;
  if (dir == Dir::kForward || dir == Dir::kBack) {
    bool move_list = false;
    {
      auto fields = service.write();
      std::optional<size_t>& sel = fields->panel.strip_selection;
      if (dir == Dir::kForward) {
        // On a strip of 3, forward goes through 0, 1 and 2 and then leaves the strip and moves the
        // list on. Back from 0 also leaves the strip, but the list's selection stays where it was.
        if (s + 1 < strip_size) {
          sel = s + 1;
        } else {
          sel.reset();
          move_list = true;
        }
      } else {
        sel = s > 0 ? std::optional<size_t>(s - 1) : std::nullopt;
      }
      if (move_list) {
        // Back to the list, whose selection moves on.
        if (core::Session* session = engine_session(*service.module, *fields)) {
          (void)session->composer().handle(kKeyDown, 0);
        }
      }
    }
    refresh_ui(service);
    return true;
  }
  if (code == kKeySpace || code == kKeyEnter) {
    // Space asks for a space after an emoji, Enter for none.
    pick_extra_item(service, s, code == kKeySpace, true);
    return true;
  }
  // The remaining keys give the focus back to the list. Esc is used up by that; the others are
  // passed on.
  service.write()->panel.strip_selection.reset();
  if (code == kKeyEsc) {
    refresh_ui(service);
    return true;
  }
  return false;
}

}  // namespace

bool handle_panel_key(const Service& service, KeyCode code, Modifiers modifiers, bool list_style) {
  std::optional<core::Suggestions> list;
  bool tab_open = false;
  {
    auto fields = service.write();
    // A reference into the fields, to be used only while this guard lives.
    const std::string& key_text = fields->panel.key_text;
    tab_open = fields->panel.tab != kPanelClosed;
    core::Session* session = engine_session(*service.module, *fields);
    const bool composing = session && is_composing(*fields);
    // With nothing composed there is no roman text to compare, so `list` stays unset; the open tab
    // is handled below before `list` is needed.
    if (!composing && tab_open && !fields->next_words.empty()) {
      // The panel of the next-word suggestions.
    } else if (session) {
      list = session->window_candidates();
      // An empty roman text, or one that differs from the panel's key_text, means the extras
      // belong to another state of the composition, so the key is not taken here.
      if (!list || list->roman.empty() || list->roman != key_text) return false;
    } else {
      return false;
    }
  }
  // Shift alone is let through. Other chords, Shift with a further modifier included, close the
  // panel, drop the strip's focus and go on to the caller.
  if (modifiers != 0 && modifiers != kShift) {
    auto fields = service.write();
    fields->panel.tab = kPanelClosed;
    fields->panel.strip_selection.reset();
    return false;
  }
  if (tab_open) return panel_navigation(service, code, modifiers);
  if (!list) return false;
  return strip_navigation(service, code, modifiers, list_style, *list);
}

void pick_panel_cell(const Service& service, bool synchronous) {
  const std::vector<std::string> clipboard = clipboard_texts(service);
  std::optional<core::ExtrasItem> item;
  {
    auto fields = service.write();
    if (fields->panel.tab == kPanelClosed) return;
    const std::vector<core::ExtrasItem> items = tab_items(service, *fields, clipboard);
    // The items are built afresh, so a cell chosen earlier may now lie past their end, for example
    // when the clipboard list got shorter; then nothing is picked. The item is copied because the
    // list ends with this block.
    if (fields->panel.selected_cell < items.size()) item = items[fields->panel.selected_cell];
  }
  if (!item) return;
  switch (item->kind) {
    case core::ExtrasKind::Emoji:
      update_recent_extras(service, Change::kEmoji, item->text);
      insert_text(service, item->text, synchronous);
      return;
    case core::ExtrasKind::Sticker:
    case core::ExtrasKind::Gif:
      paste_image(service, *item, synchronous);
      return;
    case core::ExtrasKind::Kaomoji:
      update_recent_extras(service, Change::kKaomoji, item->text);
      insert_text(service, item->text, synchronous);
      return;
    case core::ExtrasKind::Clipboard:
      pick_clipboard_text(service, item->text, synchronous);
      return;
    case core::ExtrasKind::Tab:
      return;
  }
}

void pick_extra_item(const Service& service, size_t index, bool append_space, bool synchronous) {
  std::optional<core::ExtrasItem> item;
  {
    auto fields = service.read();
    std::vector<core::ExtrasItem> strip = core::extras_strip(fields->panel.extras);
    // The strip is rebuilt from the current extras, so an index from an earlier show may be out of
    // range and then picks nothing.
    if (index < strip.size()) item = std::move(strip[index]);
  }
  if (!item) return;
  switch (item->kind) {
    case core::ExtrasKind::Sticker:
    case core::ExtrasKind::Gif:
      paste_image(service, *item, synchronous);
      return;
    case core::ExtrasKind::Emoji:
      update_recent_extras(service, Change::kEmoji, item->text);
      // Only an emoji takes the trailing space; for images and tabs append_space has no effect.
      insert_text(service, append_space ? item->text + " " : item->text, synchronous);
      return;
    case core::ExtrasKind::Tab: {
      {
        auto fields = service.write();
        PanelContent& panel = fields->panel;
        // Works as a toggle: picking the tab that is open closes it, while another tab opens at
        // its first cell.
        panel.tab = panel.tab == item->tab ? kPanelClosed : std::uint8_t(item->tab);
        panel.selected_cell = 0;
      }
      refresh_ui(service);
      return;
    }
    default:
      return;
  }
}

}  // namespace kiv::tsf
