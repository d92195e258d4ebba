#include "ClapVoice.h"
#include "Voice.h"

// Placeholder until the clap voice is written: the hit ends at once.
void setUpClap (Voice& voice, VoiceContext&) { voice.active = false; }

void renderClap (Voice& voice, VoiceContext&, const VoiceBuffers&, int) noexcept { voice.active = false; }
