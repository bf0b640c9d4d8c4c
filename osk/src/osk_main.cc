#include "osk/src/osk_main.h"

#include <utility>
#include <vector>

#include "osk/src/controller.h"
#include "osk/src/dump.h"
#include "osk/src/layout.h"
#include "osk/src/position.h"
#include "osk/src/state.h"

namespace kiv::osk {

int osk_main(OskPlatform& platform) {
  // A second start only brings the running board to view: no awareness, no
  // window, no file read or written, no dump.
  if (platform.show_running_board()) return kExitOk;
  platform.set_dpi_awareness();

  OskState board;
  board.scale = 1.0f;
  {
    // The placed keys copy what they need; the sections go before the
    // window is made.
    const std::vector<OskSection> sections = core::onscreen_pages();
    layout_board(sections, board);
  }

  OskStateCell cell;
  ClickController controller(cell);
  if (!platform.create_window(controller)) return kExitNoWindow;
  board.scale = scale_from_dpi(platform.window_dpi());
  const ui::PixelSize client{device_value(board.client_width, board.scale),
                             device_value(board.client_height, board.scale)};
  // Installed before the window is sized, moved or shown, so every message
  // that reads the state sees the board.
  if (auto state = cell.write()) **state = std::move(board);

  restore_position(platform, platform.outer_size(client));
  platform.show();
  dump_key_positions(platform, cell);
  platform.run_message_loop();
  cell.clear();
  return kExitOk;
}

}  // namespace kiv::osk
