-- The schema of the database the application starts with ("commonBase.db"); the build
-- turns it into the seed file. The table text must stay equal to TaskDao::getCreateSQL so
-- that the table check answers "unchanged".
CREATE TABLE "Task" (taskid TEXT NOT NULL, mid TEXT, user_id TEXT, from_user TEXT, operator TEXT, name TEXT, type TEXT, level TEXT, description TEXT, add_time INTEGER, update_time INTEGER, status TEXT, target TEXT, memo TEXT, location_id TEXT, country TEXT, province TEXT, city TEXT, district TEXT, address TEXT, longitude TEXT, latitude TEXT, text_string TEXT, voice_index TEXT, video_index TEXT, image_index TEXT, start_time TEXT, end_time TEXT, senderState, PRIMARY KEY (taskid));
