#!/usr/bin/env bash
# Sets up the machine, builds Release, installs the plug-in bundles into the user's plug-in
# folders (~/.vst3 and ~/.lv2) and renders a demo groove to listen to.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
THRUMWELL_BUILD_DIR=build bash scripts/build.sh -DTHRUMWELL_BUILD_TESTS=OFF

artefacts=build/Thrumwell_artefacts/Release
bash scripts/install-bundles.sh "$artefacts"

echo
echo "Installed:"
echo "  VST3: $HOME/.vst3/Thrumwell.vst3"
echo "  LV2:  $HOME/.lv2/Thrumwell.lv2"
echo "  Standalone: $(pwd)/$artefacts/Standalone/Thrumwell"

echo
build/tools/thrumwell-render/thrumwell-render demo -o "$HOME/Thrumwell-demo.wav"
echo "Listen to the demo: $HOME/Thrumwell-demo.wav"
echo "Render your own: build/tools/thrumwell-render/thrumwell-render --help"
