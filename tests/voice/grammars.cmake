nirp_add_test(tst_grammars SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_grammars.cpp LIBS nirp_voice)
nirp_add_test(tst_announce SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_announce.cpp LIBS nirp_voice)
