# The sound wrapper and slots over the recording fake, and the SDL2_mixer layer
# over the real mixer (dummy audio driver).
quillory_test(test_sound SOURCES test_sound.cpp LIBS quillory_game)
quillory_test(test_mixer SOURCES test_mixer.cpp LIBS quillory_game quillory_sound_mixer)
