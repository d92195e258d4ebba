#include "EditorTestSupport.h"

namespace juce
{
    // The Linux message loop's own step (JUCE has no public modal loop in plug-in builds).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace thrumwell_test
{
    void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    juce::Image saveScreenshot (juce::Component& component, const juce::String& fileName, float scale)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);

        const juce::File folder (THRUMWELL_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        file.deleteFile();

        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);

        return image;
    }

    juce::Component* topModal() { return juce::ModalComponentManager::getInstance()->getModalComponent (0); }

    void dismissAllPopups()
    {
        juce::PopupMenu::dismissAllActiveMenus();

        for (int guard = 0; guard < 20 && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
             ++guard)
        {
            if (auto* modal = topModal())
                modal->exitModalState (0);
            pumpMessages (20);
        }

        pumpMessages (20);
    }

    void makeApplicationActive()
    {
        if (juce::Process::isForegroundProcess())
            return;

        juce::TextEditor field;
        field.setBounds (1900, 1060, 10, 10);
        field.addToDesktop (0);
        field.setVisible (true);
        field.grabKeyboardFocus();
        pumpMessages (20);
    }

    EditorFixture::EditorFixture()
    {
        editor.reset (dynamic_cast<KitEditor*> (processor.createEditorIfNeeded()));

        // On screen, as a host shows it (popups take the keyboard focus, which needs that).
        editor->setVisible (true);
        editor->addToDesktop (0);
        makeApplicationActive();
    }

    EditorFixture::~EditorFixture()
    {
        dismissAllPopups();
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
} // namespace thrumwell_test
