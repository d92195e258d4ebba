#include "KickVoice.h"
#include "Voice.h"

// Placeholder until the kick voice is written: the hit ends at once.
void setUpKick (Voice& voice, VoiceContext&) { voice.active = false; }

void renderKick (Voice& voice, VoiceContext&, const VoiceBuffers&, int) noexcept { voice.active = false; }
