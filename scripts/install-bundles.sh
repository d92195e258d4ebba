#!/usr/bin/env bash
# Copies the built plug-in bundles into the user's plug-in folders, $HOME/.vst3/Thrumwell.vst3
# and $HOME/.lv2/Thrumwell.lv2, replacing earlier copies. The tests run it with HOME pointed at
# a scratch folder.
#
#   scripts/install-bundles.sh [artefacts-dir]     (default: build/Thrumwell_artefacts/Release)
set -euo pipefail

artefacts="${1:-$(dirname "$0")/../build/Thrumwell_artefacts/Release}"

for bundle in VST3/Thrumwell.vst3 LV2/Thrumwell.lv2; do
    if [ ! -d "$artefacts/$bundle" ]; then
        echo "install-bundles: no $bundle in $artefacts (build first)" >&2
        exit 1
    fi
done

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Thrumwell.vst3" "$HOME/.lv2/Thrumwell.lv2"
# The build's timestamps are kept: a host's plug-in cache (Ardour's VST3 cache among them) is
# valid only when it is strictly newer than the module, which a copy made in the second of
# the scan would not be.
cp -R --preserve=mode,timestamps "$artefacts/VST3/Thrumwell.vst3" "$HOME/.vst3/"
cp -R --preserve=mode,timestamps "$artefacts/LV2/Thrumwell.lv2" "$HOME/.lv2/"
