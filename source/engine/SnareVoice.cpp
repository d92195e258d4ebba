#include "SnareVoice.h"
#include "Voice.h"

// Placeholder until the snare voice is written: the hit ends at once.
void setUpSnare (Voice& voice, VoiceContext&) { voice.active = false; }

void renderSnare (Voice& voice, VoiceContext&, const VoiceBuffers&, int) noexcept { voice.active = false; }
