#!/usr/bin/env bash
# Sets up the machine, builds Release and installs the plug-in bundles into the user's plug-in
# folders (~/.vst3 and ~/.lv2).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
THRUMWELL_BUILD_DIR=build bash scripts/build.sh -DTHRUMWELL_BUILD_TESTS=OFF

artefacts=build/Thrumwell_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Thrumwell.vst3" "$HOME/.lv2/Thrumwell.lv2"
cp -R "$artefacts/VST3/Thrumwell.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Thrumwell.lv2" "$HOME/.lv2/"

echo
echo "Installed:"
echo "  VST3: $HOME/.vst3/Thrumwell.vst3"
echo "  LV2:  $HOME/.lv2/Thrumwell.lv2"
echo "  Standalone: $(pwd)/$artefacts/Standalone/Thrumwell"
