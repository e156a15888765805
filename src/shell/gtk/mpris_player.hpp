#pragma once
// The media controls on Linux desktops: an MPRIS player (org.mpris.MediaPlayer2) on the
// session bus under the name org.mpris.MediaPlayer2.sonvale, or, while another holds that
// name, org.mpris.MediaPlayer2.sonvale.instance<process id> (said on the error stream).
// Desktops drive it from their media controls and answer the media keys through it.
#include <memory>

#include "media_controls/media_controls_backend.hpp"

namespace sonvale::gtk {

std::unique_ptr<MediaControlsBackend> make_mpris_player();

}  // namespace sonvale::gtk
