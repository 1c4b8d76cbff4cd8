quillory_test(test_rules SOURCES test_rules.cpp test_rules_play.cpp LIBS quillory_game)
quillory_test(test_hiscore SOURCES test_hiscore.cpp LIBS quillory_game)
quillory_test(test_savedgame SOURCES test_savedgame.cpp LIBS quillory_game)
quillory_test(test_rules_bot SOURCES test_rules_bot.cpp LIBS quillory_game)
