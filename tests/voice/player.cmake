# The clip player against real SDL: the disk driver records what would have been heard, so the tests read
# the output back as samples. Each test case points SDL_DISKAUDIOFILE at a file of its own.
nirp_add_test(tst_clipplayer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clipplayer.cpp LIBS nirp_voice
    ENV "SDL_AUDIODRIVER=disk" TIMEOUT 120)
