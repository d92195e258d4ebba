#The editor's tests: its text and figure functions, the WAV export, and its components.
thrumwell_add_test_folder (editor)
